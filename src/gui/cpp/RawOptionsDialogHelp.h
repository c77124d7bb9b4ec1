#pragma once

#include "WindowBase.h"

#include <QDialog>

class Ui_RawOptionsDialogHelp;

// A fixed text on what additional options are and how they are entered.
class RawOptionsDialogHelp : public QDialog, public WindowBase
{
    Q_OBJECT

public:
    explicit RawOptionsDialogHelp(QWidget* parent);
    ~RawOptionsDialogHelp() override;

private:
    void InitWindow();

    Ui_RawOptionsDialogHelp* ui;
};
