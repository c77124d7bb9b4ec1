#pragma once

#include "WindowBase.h"

#include <QDialog>

class AppException;
class Settings;
class Ui_RawOptionsDialog;

// The additional DHCP options of the settings in a table whose cells are edited in place,
// with buttons to add and remove one and a help window.
class RawOptionsDialog : public QDialog, public WindowBase
{
    Q_OBJECT

public:
    RawOptionsDialog(Settings* settings, QWidget* parent);
    ~RawOptionsDialog() override;

    // The message for a refused option, in a box titled with the given window's title.
    static void ShowRawOptionError(QWidget* window, const AppException& e);

private slots:
    void on_pushButtonHelp_clicked();
    void on_tableWidget_cellChanged(int row, int column);
    void on_pushButtonRemove_clicked();
    void on_tableWidget_itemSelectionChanged();
    void on_pushButtonAdd_clicked();

private:
    void InitWindow();
    void SetupTable();
    void RefreshTable();
    int GetSelectedRow() const;
    void UpdateRemoveButton();
    void RemoveSelectedOption();
    void AddOption();
    void ShowHelp();

    Ui_RawOptionsDialog* ui;
    Settings* settings;
    unsigned int optionCount;
    bool refreshing;
};
