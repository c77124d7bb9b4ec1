#pragma once

#include "WindowBase.h"

#include <QDialog>

#include <array>
#include <utility>

class QCheckBox;
class Settings;
class Ui_LogSettingsDialog;

// The log switches, the event types written and the log file path; "OK" stores them all,
// "Anuluj" nothing.
class LogSettingsDialog : public QDialog, public WindowBase
{
    Q_OBJECT

public:
    LogSettingsDialog(Settings* settings, QWidget* parent);
    ~LogSettingsDialog() override;

private slots:
    void on_pushButtonBrowse_clicked();
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    void InitWindow();
    void LoadSettings();
    void SaveSettings();
    void BrowseLogFile();
    // Each event type with its check box.
    std::array<std::pair<int, QCheckBox*>, 9> GetEventTypeBoxes() const;

    Ui_LogSettingsDialog* ui;
    Settings* settings;
};
