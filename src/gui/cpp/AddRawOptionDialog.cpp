/*
 * Turns the two typed texts into a RawOption and appends it to the additional options held by the
 * settings. The change is made in memory; nothing here saves it. The dialog closes only on
 * success.
 */
#include "AddRawOptionDialog.h"

#include "AppException.h"
#include "CoreText.h"
#include "RawOption.h"
#include "RawOptionsDialog.h"
#include "Settings.h"
#include "ui_AddRawOptionDialog.h"

AddRawOptionDialog::AddRawOptionDialog(Settings* settings, QWidget* parent)
    : QDialog(parent), ui(new Ui_AddRawOptionDialog), settings(settings)
{
    InitWindow();
}

AddRawOptionDialog::~AddRawOptionDialog()
{
    delete ui;
}

void AddRawOptionDialog::InitWindow()
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedHeight(height());
}

void AddRawOptionDialog::AddOption()
{
    try
    {
        const std::string dataString = ToCoreText(ui->lineEditData->text());
        const std::string codeString = ToCoreText(ui->lineEditOptionCode->text());
        // When the option cannot be built, push_back is not reached: the list stays as it was, and
        // the typed text remains for correction.
        settings->GetAdditionalOptions().push_back(RawOption(codeString, dataString));
        close();
    }
    catch (const AppException& e)
    {
        RawOptionsDialog::ShowRawOptionError(parentWidget(), e);
    }
}

void AddRawOptionDialog::on_pushButtonOK_clicked()
{
    AddOption();
}

void AddRawOptionDialog::on_pushButtonCancel_clicked()
{
    close();
}
