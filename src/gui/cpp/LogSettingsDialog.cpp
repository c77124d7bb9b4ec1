/*
 * Lets the user edit the logging part of a borrowed Settings object. The constructor builds the
 * form and then fills it from the settings; edits stay in the widgets until OK copies them all
 * back through the setters, while Cancel closes without touching the settings. One table pairing
 * event types with check boxes serves both directions. The dialog frees its form but not the
 * Settings, which must outlive it.
 */
#include "LogSettingsDialog.h"

#include "LogItem.h"
#include "Settings.h"
#include "Tools.h"
#include "ui_LogSettingsDialog.h"

#include <QFileDialog>

namespace
{
std::string NormalizedPath(const QString& path)
{
    return Tools::NormalizePath(path.toUtf8().toStdString());
}
}

LogSettingsDialog::LogSettingsDialog(Settings* settings, QWidget* parent)
    : QDialog(parent), ui(new Ui_LogSettingsDialog), settings(settings)
{
    InitWindow();
    LoadSettings();
}

LogSettingsDialog::~LogSettingsDialog()
{
    delete ui;
}

void LogSettingsDialog::InitWindow()
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    adjustSize();
    setFixedSize(size());
}

// LoadSettings and SaveSettings both walk this table, so a new event type needs an entry here and
// a larger array size here and in the header. With a size larger than the number of entries, the
// rest would be null boxes that the loops dereference.
std::array<std::pair<int, QCheckBox*>, 9> LogSettingsDialog::GetEventTypeBoxes() const
{
    return {{
        {ServerStart, ui->checkBoxEventType_ServerStart},
        {ServerStop, ui->checkBoxEventType_ServerStop},
        {DHCPDiscoverReceived, ui->checkBoxEventType_DHCPDiscoverReceived},
        {DHCPRequestReceived, ui->checkBoxEventType_DHCPRequestReceived},
        {DHCPOfferSent, ui->checkBoxEventType_DHCPOfferSent},
        {DHCPAckSent, ui->checkBoxEventType_DHCPAckSent},
        {DHCPNakSent, ui->checkBoxEventType_DHCPNakSent},
        {DHCPInformReceived, ui->checkBoxEventType_DHCPInformReceived},
        {DHCPReleaseReceived, ui->checkBoxEventType_DHCPReleaseReceived},
    }};
}

void LogSettingsDialog::LoadSettings()
{
    ui->checkBoxEnableLogging->setChecked(settings->GetLoggingEnabled());
    ui->checkBoxLogIgnoredMessages->setChecked(settings->GetLogIgnoredDHCPMessages());
    ui->lineEditLogFilePath->setText(QString::fromUtf8(settings->GetLogFilePath().c_str()));
    for (const auto& [eventType, box] : GetEventTypeBoxes())
        box->setChecked(settings->GetLogEventEnabled(eventType));
}

void LogSettingsDialog::SaveSettings()
{
    settings->SetLoggingEnabled(ui->checkBoxEnableLogging->isChecked());
    settings->SetLogIgnoredDHCPMessages(ui->checkBoxLogIgnoredMessages->isChecked());
    // The path may have been typed by hand, so it is normalised here as well as after browsing.
    settings->SetLogFilePath(NormalizedPath(ui->lineEditLogFilePath->text()));
    for (const auto& [eventType, box] : GetEventTypeBoxes())
        settings->SetLogEventEnabled(eventType, box->isChecked());
}

void LogSettingsDialog::BrowseLogFile()
{
    // "*" rather than "*.*", which would hide the files without a dot.
    const QString filter = tr("Pliki tekstowe") + " (*.txt);;" + tr("Wszystkie pliki") + " (*)";
    // Picking a file only fills the field, so an existing file raises no overwrite question.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Wybierz plik logu"), QString(), filter,
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    // An empty path means the file dialog was cancelled; the field keeps its text.
    if (path.isEmpty())
        return;
    ui->lineEditLogFilePath->setText(QString::fromUtf8(NormalizedPath(path).c_str()));
}

void LogSettingsDialog::on_pushButtonBrowse_clicked()
{
    BrowseLogFile();
}

void LogSettingsDialog::on_pushButtonOK_clicked()
{
    SaveSettings();
    close();
}

void LogSettingsDialog::on_pushButtonCancel_clicked()
{
    close();
}
