#pragma once

#include "WindowBase.h"

#include <QDialog>

class Settings;
class Ui_AddRawOptionDialog;

// Adds one additional option, typed as a code and decimal data bytes. Its parent is the
// options window, which shows the messages.
class AddRawOptionDialog : public QDialog, public WindowBase
{
    Q_OBJECT

public:
    AddRawOptionDialog(Settings* settings, QWidget* parent);
    ~AddRawOptionDialog() override;

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    void InitWindow();
    void AddOption();

    Ui_AddRawOptionDialog* ui;
    Settings* settings;
};
