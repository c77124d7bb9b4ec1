#pragma once

#include <QDialog>

class Settings;
class Ui_AboutDialog;

// The program's name, version, maker and licence. The first opening marks the licence as
// shown.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    // What the first opening does with the settings file once the licence is marked shown.
    enum AcceptanceSaving
    {
        SaveAcceptance,
        // The file was unusable at start-up and is kept for the user until the next save point.
        KeepSettingsFile
    };

    // Raises what Settings::Save raises.
    AboutDialog(Settings* settings, QWidget* parent, AcceptanceSaving saving = SaveAcceptance);
    ~AboutDialog() override;

private:
    void SaveSettings();

    Ui_AboutDialog* ui;
    Settings* settings;
};
