/*
 * Runs the main window around one DHCPServer, from which it takes the settings, the log manager
 * and the address manager. Start-up loads the settings into the form; the form is read back before
 * the server starts, before reservations are edited and on the way out. Start and stop from the
 * button, the tray menu and StartServerIfStopped meet in one slot, which then redraws the controls
 * from the server's actual state. With the tray switch on, minimising swaps the window for a tray
 * icon. Failures travel as AppException, which the constructor reports and passes on to its
 * caller.
 */
#include "MainWindow.h"

#include "AboutDialog.h"
#include "AppException.h"
#include "Assert.h"
#include "CoreText.h"
#include "DHCPServer.h"
#include "IPv4Address.h"
#include "LeasesDialog.h"
#include "LogBrowserDialog.h"
#include "LogSettingsDialog.h"
#include "RawOptionsDialog.h"
#include "ReservationsDialog.h"
#include "Settings.h"
#include "Tools.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>

#include <climits>

namespace
{

IPv4Address ToAddress(const QString& text)
{
    return IPv4Address(ToCoreText(text));
}

QString ToText(const IPv4Address& address)
{
    return FromCoreText(address.ToString());
}

// The zero address stands for an unset gateway or DNS server and is shown as an empty field, not
// as 0.0.0.0.
QString ToOptionalText(const IPv4Address& address)
{
    return address.IsZero() ? QString() : ToText(address);
}
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      ui(new Ui_MainWindow),
      trayIcon(nullptr),
      trayIconMenu(nullptr),
      trayIconActive(":trayIconActive.png"),
      trayIconInactive(":trayIconInactive.png"),
      windowIconActive(":windowIconActive.png"),
      windowIconInactive(":windowIconInactive.png"),
      dhcpServer(nullptr),
      minimizeToTray(false),
      fillingListeningAddresses(false),
      settingsFileDamaged(false),
      logBrowserDialog(nullptr),
      trayActionLog(nullptr),
      trayActionShowWindow(nullptr),
      trayActionQuit(nullptr),
      trayActionStartStop(nullptr),
      isSystemTrayAvailable(&QSystemTrayIcon::isSystemTrayAvailable)
{
    try
    {
        // The order matters: the settings come from the server core, the tray menu attaches itself
        // to the tray icon, and UpdateWindowFromSettings reaches trayActionLog through
        // UpdateLogActions, so all of these must exist first.
        dhcpServer = new DHCPServer();
        InitializeWindow();
        CreateTrayIcon();
        CreateTrayIconMenu();
        LoadSettings();
        UpdateWindowFromSettings();
        if (!GetSettings()->GetLicenseAgreementAccepted())
            ShowAboutDialog();
    }
    catch (const AppException& e)
    {
        ShowMessage(this, tr("Nie można uruchomić programu!"), QMessageBox::Critical);
        // The core is left as it is, so that nothing of it is written on the way out.
        delete ui;
        // A constructor that throws gets no destructor call, so the form is freed by hand just
        // above; the tray objects are children of the window and go with its base class.
        throw AppException(e.GetCode());
    }
}

MainWindow::~MainWindow()
{
    try
    {
        if (dhcpServer->IsRunning())
            dhcpServer->Stop();
    }
    catch (const AppException&)
    {
        // The program ends anyway; the settings are still saved below.
    }
    // The form is read once more here, so this must come before the form and the core are deleted.
    SaveSettings();
    delete ui;
    delete trayIcon;
    qDeleteAll(trayIconMenu->actions());
    delete trayIconMenu;
    // The log window has no parent to delete it, and it was given the core's log manager, so it
    // goes before the core.
    delete logBrowserDialog;
    delete dhcpServer;
}

void MainWindow::StartServerIfStopped()
{
    // The slot toggles, so calling it while the server runs would stop it.
    if (!dhcpServer->IsRunning())
        on_pushButtonStartStop_clicked();
}

void MainWindow::Quit()
{
    // A window hidden in the tray ends no event loop by closing, so the loop is ended here.
    if (close())
        QCoreApplication::quit();
}

bool MainWindow::event(QEvent* e)
{
    switch (e->type())
    {
    case QEvent::Close:
        // The log window has no parent and would stay open on its own after this window closes.
        if (logBrowserDialog != nullptr)
            logBrowserDialog->close();
        break;
    case QEvent::WindowStateChange:
        // isMinimized() already gives the new state here, so it tells which way the change went.
        // Changes handled here return true and do not reach QMainWindow.
        if (minimizeToTray && isSystemTrayAvailable())
        {
            if (isMinimized())
                MinimizeToTray();
            else
                RestoreFromTray();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

void MainWindow::on_actionLog_triggered()
{
    ShowLogBrowser();
}

void MainWindow::on_actionLogSettings_triggered()
{
    ShowLogSettingsDialog();
}

void MainWindow::on_comboBoxListeningAddress_currentIndexChanged(int index)
{
    // Filling the box moves its current index, for example from -1 to 0 at the first addItem, and
    // that must not overwrite the stored preference.
    if (fillingListeningAddresses)
        return;
    try
    {
        GetSettings()->SetPreferredListeningAddress(ToAddress(ui->comboBoxListeningAddress->itemText(index)));
    }
    catch (const AppException& e)
    {
        ShowMessage(this, e.GetText(), QMessageBox::Critical);
    }
}

void MainWindow::on_actionAbout_triggered()
{
    ShowAboutDialog();
}

void MainWindow::on_actionToggleMinimizeToTray_triggered()
{
    // The field decides and the menu tick follows it; setChecked emits toggled, not triggered, so
    // this slot is not entered again.
    minimizeToTray = !minimizeToTray;
    GetSettings()->SetMinimizeToSystemTray(minimizeToTray);
    try
    {
        GetSettings()->Save();
    }
    catch (const AppException&)
    {
        // The switch stays in memory and goes into the file at the next save.
    }
    ui->actionToggleMinimizeToTray->setChecked(minimizeToTray);
}

void MainWindow::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        RestoreFromTray();
}

void MainWindow::showWindowFromTray()
{
    RestoreFromTray();
}

void MainWindow::on_actionShowLeases_triggered()
{
    ShowLeasesDialog();
}

void MainWindow::on_actionAdditionalOptions_triggered()
{
    ShowRawOptionsDialog();
}

void MainWindow::on_actionAddressReservations_triggered()
{
    ShowReservationsDialog();
}

void MainWindow::on_pushButtonStartStop_clicked()
{
    if (dhcpServer->IsRunning())
        StopServer();
    else
        StartServer();
    // Runs after failures as well, because StopServer disables the button and ShowServerState
    // enables it again.
    ShowServerState();
}

void MainWindow::InitializeWindow()
{
    ui->setupUi(this);
    adjustSize();
    setFixedSize(size());
    SetWindowIcons(windowIconInactive);
}

// An AppException from loading does not stop the program: it is turned into a warning, apart from
// a missing file, which is passed over in silence.
void MainWindow::LoadSettings()
{
    QString message;
    try
    {
        GetSettings()->Load();
        return;
    }
    catch (const AppException& e)
    {
        switch (e.GetCode())
        {
        case ErrorFileNotExists:
            return;
        case ErrorSomeLinesBad:
            message = tr("Uwaga! Niektóre linie pliku konfiguracynego są błędne i nie zostały wzięte pod uwagę. "
                         "Zostaną one automatycznie usunięte po uruchomieniu serwera lub zamknięciu programu.");
            break;
        case ErrorSettingsNotLoaded:
            settingsFileDamaged = true;
            message = tr("Uwaga! Plik konfiguracyjny zawiera poważne błędy. Wykorzystane zostaną ustawienia "
                         "domyślne, które następnie nadpiszą obecny plik. Jeśli chcesz zachować jego zawartość, "
                         "wykonaj kopię przed uruchomieniem serwera lub zamknięciem programu.");
            break;
        default:
            message = QString::fromUtf8(e.GetText().c_str());
            break;
        }
    }
    ShowMessage(this, message, QMessageBox::Warning);
}

void MainWindow::UpdateWindowFromSettings()
{
    Settings* settings = GetSettings();
    ui->lineEditPoolStartAddress->setText(ToText(settings->GetPoolStartAddress()));
    ui->lineEditPoolEndAddress->setText(ToText(settings->GetPoolEndAddress()));
    ui->lineEditSubnetMask->setText(ToText(settings->GetSubnetMask()));
    ui->lineEditDefaultGateway->setText(ToOptionalText(settings->GetDefaultGateway()));
    ui->lineEditDNSAddress1->setText(ToOptionalText(settings->GetDNSAddress1()));
    ui->lineEditDNSAddress2->setText(ToOptionalText(settings->GetDNSAddress2()));
    ui->lineEditLeaseDuration->setText(FromCoreText(Tools::IntToString(settings->GetLeaseDuration())));

    // The listener loaded the leases file of the first address when the core was built, so
    // only another preferred address switches the file.
    QComboBox* box = ui->comboBoxListeningAddress;
    fillingListeningAddresses = true;
    for (const IPv4Address& address : *dhcpServer->GetAvailableListeningAddresses())
        box->addItem(ToText(address));
    // The first address is current after filling. An available preferred address moves the index;
    // an unavailable one leaves it there, and the stored preference is not changed at this point.
    int preferred = box->currentIndex();
    if (dhcpServer->IsPreferredListeningAddressAvailable())
    {
        preferred = box->findText(ToText(settings->GetPreferredListeningAddress()));
        box->setCurrentIndex(preferred);
    }
    fillingListeningAddresses = false;
    // The slot was muted while the index moved, so the setter is called by hand. With the second
    // address preferred, the index is 1 and the setter runs; with index 0 it does not.
    if (preferred != 0)
        settings->SetPreferredListeningAddress(ToAddress(box->itemText(preferred)));

    minimizeToTray = settings->GetMinimizeToSystemTray();
    ui->actionToggleMinimizeToTray->setChecked(minimizeToTray);
    UpdateLogActions();
}

// Copies the form into the settings in memory and does not call Save(). Values are stored as they
// are read, so those ahead of a bad field are already in the settings when the exception leaves.
void MainWindow::UpdateSettingsFromWindow()
{
    Settings* settings = GetSettings();
    settings->SetPoolStartAddress(ToAddress(ui->lineEditPoolStartAddress->text()));
    settings->SetPoolEndAddress(ToAddress(ui->lineEditPoolEndAddress->text()));
    settings->SetSubnetMaskPrefixLength(ToAddress(ui->lineEditSubnetMask->text()).GetMaskLength());
    if (!settings->IsValid())
        throw AppException(ErrorSettingsNotValid);
    settings->SetDefaultGateway(ToAddress(ui->lineEditDefaultGateway->text()));
    settings->SetDNSAddress1(ToAddress(ui->lineEditDNSAddress1->text()));
    settings->SetDNSAddress2(ToAddress(ui->lineEditDNSAddress2->text()));

    // The settings file cannot hold the largest int, so it is refused like any bad number.
    bool isNumber = false;
    // toInt clears isNumber for an empty text, for "12h" and for a value past int such as
    // 2147483648; 2147483647 parses and is caught by the INT_MAX test. The error code is one that
    // StartServer and ShowReservationsDialog already report as wrong settings.
    const int leaseDuration = ui->lineEditLeaseDuration->text().toInt(&isNumber, 10);
    if (!isNumber || leaseDuration == INT_MAX)
        throw AppException(ErrorNotSubnetMask);
    settings->SetLeaseDuration(leaseDuration);

    settings->SetPreferredListeningAddress(ToAddress(ui->comboBoxListeningAddress->currentText()));
}

void MainWindow::SaveSettings()
{
    try
    {
        UpdateSettingsFromWindow();
        GetSettings()->Save();
    }
    catch (const AppException&)
    {
        // A form that does not parse leaves the settings file as it was.
    }
}

void MainWindow::StartServer()
{
    try
    {
        // This call lets a bad form reach the catch below. SaveSettings reads the form too but
        // swallows the exception, so on its own it would let the start go ahead; for the same
        // reason a failed write of the file does not prevent the start.
        UpdateSettingsFromWindow();
        SaveSettings();
        dhcpServer->Start();
    }
    catch (const AppException& e)
    {
        switch (e.GetCode())
        {
        case ErrorCannotBind:
            ShowMessage(this, tr("Nie udało się uruchomić nasłuchiwania na porcie 67!"), QMessageBox::Critical);
            break;
        case ErrorSettingsNotValid:
        case ErrorAddressText:
        case ErrorNotSubnetMask:
            ShowMessage(this, tr("Nie można uruchomić serwera, ponieważ ustawienia są niepoprawne!"),
                        QMessageBox::Critical);
            break;
        default:
            ShowMessage(this, e.GetText(), QMessageBox::Critical);
            break;
        }
    }
}

void MainWindow::StopServer()
{
    ui->pushButtonStartStop->setEnabled(false);
    try
    {
        dhcpServer->Stop();
    }
    catch (const AppException& e)
    {
        ShowMessage(this, e.GetText(), QMessageBox::Critical);
    }
}

void MainWindow::ShowServerState()
{
    const bool running = dhcpServer->IsRunning();
    const QString startStopText = running ? tr("Zatrzymaj serwer") : tr("Uruchom serwer");
    SetWindowIcons(running ? windowIconActive : windowIconInactive);
    ui->pushButtonStartStop->setText(startStopText);
    trayIcon->setIcon(running ? trayIconActive : trayIconInactive);
    trayActionStartStop->setText(startStopText);
    ui->pushButtonStartStop->setEnabled(true);
    SetSettingsControlsEnabled(!running);
}

// What edits the server's settings is locked while it runs. ShowReservationsDialog also copies the
// form into the settings, so its menu entry belongs here too. A new settings control has to be
// added to this list.
void MainWindow::SetSettingsControlsEnabled(bool enabled)
{
    QWidget* const controls[] = {ui->lineEditPoolStartAddress, ui->lineEditPoolEndAddress, ui->lineEditSubnetMask,
                                 ui->lineEditDefaultGateway,   ui->lineEditDNSAddress1,   ui->lineEditDNSAddress2,
                                 ui->lineEditLeaseDuration,    ui->comboBoxListeningAddress};
    for (QWidget* control : controls)
        control->setEnabled(enabled);
    ui->actionAddressReservations->setEnabled(enabled);
    ui->actionAdditionalOptions->setEnabled(enabled);
    ui->actionLogSettings->setEnabled(enabled);
}

void MainWindow::SetWindowIcons(const QIcon& icon)
{
    setWindowIcon(icon);
    // As a window without a parent, the log window does not take over this icon; ShowLogBrowser
    // copies it at creation and later changes are passed on here.
    if (logBrowserDialog != nullptr)
        logBrowserDialog->setWindowIcon(icon);
}

void MainWindow::CreateTrayIcon()
{
    // Created but not shown; MinimizeToTray makes it visible.
    trayIcon = new QSystemTrayIcon(dhcpServer->IsRunning() ? trayIconActive : trayIconInactive, this);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::trayIconActivated);
}

void MainWindow::CreateTrayIconMenu()
{
    ZORVIK_ASSERT(trayIcon != nullptr);
    trayIconMenu = new QMenu(this);
    trayActionShowWindow = new QAction(tr("Pokaż okno"), this);
    trayActionLog = new QAction(tr("Log..."), this);
    trayActionStartStop = new QAction(tr("Uruchom serwer"), this);
    trayActionQuit = new QAction(tr("Zakończ"), this);
    connect(trayActionShowWindow, &QAction::triggered, this, &MainWindow::showWindowFromTray);
    connect(trayActionLog, &QAction::triggered, this, &MainWindow::on_actionLog_triggered);
    // The same slot as the button, so both ways end in ShowServerState, which gives them equal
    // texts.
    connect(trayActionStartStop, &QAction::triggered, this, &MainWindow::on_pushButtonStartStop_clicked);
    connect(trayActionQuit, &QAction::triggered, this, &MainWindow::Quit);
    trayIconMenu->addAction(trayActionShowWindow);
    trayIconMenu->addAction(trayActionLog);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(trayActionStartStop);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(trayActionQuit);
    QFont bold = trayActionShowWindow->font();
    bold.setBold(true);
    trayActionShowWindow->setFont(bold);
    trayIconMenu->setDefaultAction(trayActionShowWindow);
    trayIcon->setContextMenu(trayIconMenu);
}

void MainWindow::ShowWindow()
{
    setWindowFlags(windowFlags() & ~Qt::FramelessWindowHint);
    // setWindowFlags hides the window when it changes the flags, so show() has to follow it.
    show();
}

void MainWindow::HideWindow()
{
    hide();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

void MainWindow::RestoreFromTray()
{
    ShowWindow();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    // Sets the whole state, not one bit, and so clears the minimised flag with which the window
    // went into the tray.
    setWindowState(Qt::WindowActive);
    trayIcon->hide();
}

void MainWindow::MinimizeToTray()
{
    // Hidden in the tray, the window is no longer a visible window: without this, closing the
    // log window or a message box would end the program. "Zakończ" ends it itself.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    trayIcon->show();
    HideWindow();
}

void MainWindow::UpdateLogActions()
{
    const bool loggingEnabled = GetSettings()->GetLoggingEnabled();
    ui->actionLog->setEnabled(loggingEnabled);
    trayActionLog->setVisible(loggingEnabled);
}

void MainWindow::ShowLogBrowser()
{
    // Built on first use and then reused, because closing it only hides it; showNormal brings it
    // back from being hidden or minimised.
    if (logBrowserDialog == nullptr)
    {
        logBrowserDialog = new LogBrowserDialog(dhcpServer->GetLogManager(), nullptr);
        logBrowserDialog->setWindowIcon(windowIcon());
    }
    logBrowserDialog->showNormal();
}

void MainWindow::ShowLogSettingsDialog()
{
    LogSettingsDialog dialog(GetSettings(), this);
    // The dialog's result is not asked for: rereading the logging switch gives the right menu
    // state after OK and after Cancel.
    dialog.exec();
    UpdateLogActions();
}

void MainWindow::ShowAboutDialog()
{
    AboutDialog dialog(GetSettings(), this, settingsFileDamaged ? AboutDialog::KeepSettingsFile
                                                               : AboutDialog::SaveAcceptance);
    dialog.exec();
}

void MainWindow::ShowRawOptionsDialog()
{
    RawOptionsDialog dialog(GetSettings(), this);
    dialog.exec();
}

void MainWindow::ShowLeasesDialog()
{
    LeasesDialog dialog(dhcpServer->GetAddressManager(), this);
    dialog.exec();
}

void MainWindow::ShowReservationsDialog()
{
    // The reservations are tested against the pool, mask and listening address of the form.
    try
    {
        UpdateSettingsFromWindow();
    }
    catch (const AppException& e)
    {
        switch (e.GetCode())
        {
        case ErrorSettingsNotValid:
        case ErrorAddressText:
        case ErrorNotSubnetMask:
            ShowMessage(this, tr("Najpierw wprowadź poprawne ustawienia w bieżącym oknie!"), QMessageBox::Critical);
            break;
        default:
            ShowMessage(this, e.GetText(), QMessageBox::Critical);
            break;
        }
        return;
    }
    ReservationsDialog dialog(dhcpServer->GetAddressManager(), this);
    dialog.exec();
}

// The settings come from the core, so this must not be called before the constructor has built it
// or after the destructor has deleted it.
Settings* MainWindow::GetSettings() const
{
    return dhcpServer->GetSettings();
}
