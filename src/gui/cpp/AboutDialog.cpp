/*
 * Shows the version and the licence page, and on the first opening sets the accepted flag in the
 * settings. The flag is set in memory in both saving modes; SaveAcceptance also writes it out at
 * once. That happens inside the constructor, so when saving fails no dialog comes into being.
 */
#include "AboutDialog.h"

#include "AppException.h"
#include "CoreText.h"
#include "DHCPServer.h"
#include "Settings.h"
#include "ui_AboutDialog.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QUrl>

AboutDialog::AboutDialog(Settings* settings, QWidget* parent, AcceptanceSaving saving)
    : QDialog(parent), ui(new Ui_AboutDialog), settings(settings)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->labelVersion->setText(FromCoreText(DHCPServer::GetVersion()));

    // The licence is English exactly when the English catalogue lies beside the program.
    QTranslator english;
    // The catalogue is loaded only to learn whether it is there; it is not installed as a
    // translator.
    const bool isEnglish = english.load(QCoreApplication::applicationDirPath() + "/zorvik_en");
    ui->textBrowser->setSource(QUrl(isEnglish ? "qrc:/license.htm" : "qrc:/licencja.htm"));

    if (!settings->GetLicenseAgreementAccepted())
    {
        settings->SetLicenseAgreementAccepted(true);
        if (saving == SaveAcceptance)
            SaveSettings();
    }
}

void AboutDialog::SaveSettings()
{
    try
    {
        settings->Save();
    }
    catch (const AppException& e)
    {
        // The destructor does not run when the constructor fails.
        delete ui;
        throw AppException(e.GetCode());
    }
}

AboutDialog::~AboutDialog()
{
    delete ui;
}
