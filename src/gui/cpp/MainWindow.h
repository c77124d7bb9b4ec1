#pragma once

#include "WindowBase.h"

#include <QIcon>
#include <QMainWindow>
#include <QSystemTrayIcon>

class AppException;
class DHCPServer;
class LogBrowserDialog;
class QAction;
class QMenu;
class Settings;
class Ui_MainWindow;

// The program's window: owns the server core, shows its settings in a form and starts and
// stops the server.
class MainWindow : public QMainWindow, public WindowBase
{
    Q_OBJECT
    // The window tests look at the settings that the form was read into.
    friend class MainWindowTest;
    friend class MainWindowTrayTest;

public:
    // Raises AppException when the program cannot start, after telling the user so.
    explicit MainWindow(QWidget* parent);
    ~MainWindow() override;

    void StartServerIfStopped();
    // "Zakończ": closes the window and ends the event loop, also while it is in the tray.
    void Quit();

protected:
    bool event(QEvent* e) override;

private slots:
    void on_actionLog_triggered();
    void on_actionLogSettings_triggered();
    void on_comboBoxListeningAddress_currentIndexChanged(int index);
    void on_actionAbout_triggered();
    void on_actionToggleMinimizeToTray_triggered();
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void showWindowFromTray();
    void on_actionShowLeases_triggered();
    void on_actionAdditionalOptions_triggered();
    void on_actionAddressReservations_triggered();
    void on_pushButtonStartStop_clicked();

private:
    void InitializeWindow();
    void LoadSettings();
    void UpdateWindowFromSettings();
    // Raises 16, 17 or 18, and what loading a leases file raises.
    void UpdateSettingsFromWindow();
    void SaveSettings();
    void StartServer();
    void StopServer();
    // Icons, texts and enabled controls as IsRunning() says.
    void ShowServerState();
    void SetSettingsControlsEnabled(bool enabled);
    void SetWindowIcons(const QIcon& icon);
    void CreateTrayIcon();
    void CreateTrayIconMenu();
    void ShowWindow();
    void HideWindow();
    void RestoreFromTray();
    void MinimizeToTray();
    // "Log..." of the menu and of the tray menu follow the logging switch.
    void UpdateLogActions();
    void ShowLogBrowser();
    void ShowLogSettingsDialog();
    void ShowAboutDialog();
    void ShowRawOptionsDialog();
    void ShowLeasesDialog();
    void ShowReservationsDialog();
    Settings* GetSettings() const;

    Ui_MainWindow* ui;
    QSystemTrayIcon* trayIcon;
    QMenu* trayIconMenu;
    QIcon trayIconActive;
    QIcon trayIconInactive;
    QIcon windowIconActive;
    QIcon windowIconInactive;
    DHCPServer* dhcpServer;
    bool minimizeToTray;
    bool fillingListeningAddresses;
    // The settings file was unusable at start-up: it is kept until the first save point.
    bool settingsFileDamaged;
    LogBrowserDialog* logBrowserDialog;
    QAction* trayActionLog;
    QAction* trayActionShowWindow;
    QAction* trayActionQuit;
    QAction* trayActionStartStop;
    // Where the desktop has no tray, minimising never hides the window (the tests replace it).
    bool (*isSystemTrayAvailable)();
};
