#pragma once

#include <QMessageBox>
#include <QString>

#include <string>

class QWidget;

// Base of the windows that report errors: an application-modal message box without parent,
// titled with the window's current title, with the toolkit's default OK button.
class WindowBase
{
protected:
    static void ShowMessage(QWidget* window, const QString& text, QMessageBox::Icon icon);
    // An 8-bit text read as UTF-8.
    static void ShowMessage(QWidget* window, const std::string& text, QMessageBox::Icon icon);
};
