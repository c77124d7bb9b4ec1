/*
 * Both overloads end in one blocking exec, so the caller goes on only after the box is closed.
 */
#include "WindowBase.h"

#include <QWidget>

void WindowBase::ShowMessage(QWidget* window, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox messageBox(icon, window->windowTitle(), text);
    messageBox.setWindowModality(Qt::ApplicationModal);
    messageBox.exec();
}

void WindowBase::ShowMessage(QWidget* window, const std::string& text, QMessageBox::Icon icon)
{
    ShowMessage(window, QString::fromUtf8(text.c_str()), icon);
}
