/*
 * Shows a fixed-size help window whose content comes from its form.
 */
#include "RawOptionsDialogHelp.h"

#include "ui_RawOptionsDialogHelp.h"

RawOptionsDialogHelp::RawOptionsDialogHelp(QWidget* parent) : QDialog(parent), ui(new Ui_RawOptionsDialogHelp)
{
    InitWindow();
}

RawOptionsDialogHelp::~RawOptionsDialogHelp()
{
    delete ui;
}

void RawOptionsDialogHelp::InitWindow()
{
    ui->setupUi(this);
    // The type bits are cleared first so that Qt::Tool replaces the dialog type.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask & ~Qt::WindowContextHelpButtonHint) | Qt::Tool);
    adjustSize();
    setFixedSize(size());
}
