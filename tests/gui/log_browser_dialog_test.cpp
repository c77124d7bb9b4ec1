// The log window: every item once, in order, appended across refreshes; closing only hides it.
#include "CoreObjects.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "LogBrowserDialog.h"
#include "LogItem.h"
#include "TestFolders.h"
#include "WidgetTestTools.h"
#include "WindowTexts.h"

#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{
QStringList Expected(const LogItem& item)
{
    return {QString::fromLatin1(item.GetTime().ToString().c_str()), QString::fromLatin1(item.GetEventTypeName().c_str()),
            QString::fromLatin1(item.GetDetails().c_str())};
}

void Refresh(LogBrowserDialog& dialog)
{
    QMetaObject::invokeMethod(&dialog, "TimerTimeout", Qt::DirectConnection);
}

// Logging on, as while the server runs with it.
struct LoggingCore : CoreObjects
{
    LoggingCore() { settings.SetLoggingEnabled(true); }

    // Which addresses an item carries depends on its event: the log items check it.
    void Add(int eventType, bool withClient, bool withAddress)
    {
        HardwareAddress client(std::string("00:1a:2b:3c:4d:5e"));
        IPv4Address address(10, 0, 0, 7);
        logManager.AddLogItem(eventType, withClient ? &client : nullptr, withAddress ? &address : nullptr, false);
    }
};
}

class LogBrowserDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void appendsEachItemOnce();
    void closingHides();
    void textsInEnglish();
};

void LogBrowserDialogTest::appendsEachItemOnce()
{
    TestFolders folders;
    LoggingCore core;
    core.Add(ServerStart, false, true);
    core.Add(ServerStop, false, false);
    LogBrowserDialog dialog(&core.logManager, nullptr);
    auto* table = dialog.findChild<QTableWidget*>("tableWidget");
    QCOMPARE(table->rowCount(), 2);

    Refresh(dialog);
    QCOMPARE(table->rowCount(), 2);
    const int eventColumnWidth = table->columnWidth(1);

    // The rows shown keep their heights; only the new ones are sized.
    table->setRowHeight(0, 77);
    core.Add(DHCPDiscoverReceived, true, false);
    core.Add(ServerStop, false, false);
    Refresh(dialog);
    QCOMPARE(table->rowHeight(0), 77);
    // The columns fit the widest content, the new rows included, with the margin.
    const int fitted[] = {table->columnWidth(0), table->columnWidth(1)};
    QVERIFY(fitted[1] > eventColumnWidth);
    table->resizeColumnsToContents();
    QCOMPARE(fitted[0], table->columnWidth(0) + 20);
    QCOMPARE(fitted[1], table->columnWidth(1) + 20);

    const std::unique_ptr<std::vector<LogItem>> items(core.logManager.GetLogItems(0));
    QCOMPARE(table->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(TableTexts(table).at(row), Expected(items->at(row)));
    QCOMPARE(table->item(3, 2)->text(), QString());
    QCOMPARE(table->item(1, 1)->textAlignment(), int(Qt::AlignHCenter));
    // Every row has the one-line height that sizing it to its contents gives.
    for (int row = 1; row < 4; ++row)
    {
        const int height = table->rowHeight(row);
        QVERIFY(height > 0);
        table->resizeRowToContents(row);
        QCOMPARE(table->rowHeight(row), height);
    }

    auto* timer = dialog.findChild<QTimer*>();
    QVERIFY(timer != nullptr && timer->isActive());
    QCOMPARE(timer->interval(), 1000);
}

void LogBrowserDialogTest::closingHides()
{
    TestFolders folders;
    LoggingCore core;
    LogBrowserDialog dialog(&core.logManager, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.close() == false);
    QVERIFY(dialog.isHidden());

    // Hidden, it goes on collecting; shown again, it is the same table.
    core.Add(ServerStart, false, true);
    auto* table = dialog.findChild<QTableWidget*>("tableWidget");
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 1, 3000);
    dialog.showNormal();
    QCOMPARE(table->rowCount(), 1);
}

void LogBrowserDialogTest::textsInEnglish()
{
    TestFolders folders;
    LoggingCore core;
    CompareWithEnglish([&] { return std::make_unique<LogBrowserDialog>(&core.logManager, nullptr); }, {});
}

QTEST_MAIN(LogBrowserDialogTest)
#include "log_browser_dialog_test.moc"
