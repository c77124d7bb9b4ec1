// The tables whose last column stretches reach the table's edge from the first display on.
#include "AddressReservation.h"
#include "CoreObjects.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "LeasesDialog.h"
#include "RawOption.h"
#include "RawOptionsDialog.h"
#include "ReservationsDialog.h"
#include "TestFolders.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace
{
using Factory = std::function<std::unique_ptr<QDialog>(CoreObjects&)>;

void AddLeases(CoreObjects& core, int count)
{
    for (int i = 0; i < count; ++i)
        core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:") + char('a' + i) + "0"),
                                     IPv4Address(192, 168, 1, 240 + i), 86400);
}

void CheckLastColumnReachesTheEdge(const QTableWidget* table)
{
    int sum = 0;
    for (int column = 0; column < table->columnCount(); ++column)
        sum += table->columnWidth(column);
    // Equality catches both faults: a smaller sum leaves a gap at the right edge, a larger one
    // makes the table scroll. A failure returns from this helper only, but stays recorded for the
    // test row.
    QCOMPARE(sum, table->viewport()->width());
    QCOMPARE(table->horizontalHeader()->length(), table->viewport()->width());
    QVERIFY(!table->horizontalScrollBar()->isVisible());
}
}

class TableColumnsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lastColumnReachesTheEdgeAtFirstDisplay_data();
    void lastColumnReachesTheEdgeAtFirstDisplay();

private:
    std::unique_ptr<TestFolders> folders;
    std::unique_ptr<CoreObjects> core;
};

void TableColumnsTest::init()
{
    // The folders come first, so the core objects are made, and later destroyed, while the test's
    // own working folder is in place.
    folders = std::make_unique<TestFolders>();
    core = std::make_unique<CoreObjects>();
}

void TableColumnsTest::cleanup()
{
    core.reset();
    folders.reset();
}

void TableColumnsTest::lastColumnReachesTheEdgeAtFirstDisplay_data()
{
    // The rows hold functions instead of dialogs because Qt Test calls this once, before init()
    // has made the core objects. Each function receives the core of its own row, adds its data and
    // then builds the dialog, so the data is there for the first fill.
    QTest::addColumn<Factory>("make");

    QTest::newRow("leases, none") << Factory([](CoreObjects& c) {
        return std::make_unique<LeasesDialog>(&c.addressManager, nullptr);
    });
    // The addresses leave the last column less room than its default section size.
    QTest::newRow("leases") << Factory([](CoreObjects& c) {
        AddLeases(c, 3);
        return std::make_unique<LeasesDialog>(&c.addressManager, nullptr);
    });
    QTest::newRow("reservations") << Factory([](CoreObjects& c) {
        c.addressManager.AddAddressReservation(
            AddressReservation(HardwareAddress(std::string("00:11:22:33:44:55")), IPv4Address(192, 168, 1, 10)));
        return std::make_unique<ReservationsDialog>(&c.addressManager, nullptr);
    });
    QTest::newRow("additional options") << Factory([](CoreObjects& c) {
        c.settings.GetAdditionalOptions().push_back(RawOption("66", "1 2 3 4 5 6 7 8 9 10"));
        return std::make_unique<RawOptionsDialog>(&c.settings, nullptr);
    });
}

void TableColumnsTest::lastColumnReachesTheEdgeAtFirstDisplay()
{
    QFETCH(Factory, make);
    // The dialog holds pointers into the core objects. As a local it is gone before cleanup()
    // resets them.
    const std::unique_ptr<QDialog> dialog = make(*core);
    auto* table = dialog->findChild<QTableWidget*>("tableWidget");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // As first shown, and again after a timed refresh for the windows that have one.
    CheckLastColumnReachesTheEdge(table);
    // indexOfSlot gives -1 for a dialog without this slot. The direct connection runs the refresh
    // at once, and processEvents then delivers posted layout events before the widths are measured
    // again.
    if (dialog->metaObject()->indexOfSlot("TimerTimeout()") >= 0)
    {
        QMetaObject::invokeMethod(dialog.get(), "TimerTimeout", Qt::DirectConnection);
        QApplication::processEvents();
        CheckLastColumnReachesTheEdge(table);
    }
}

QTEST_MAIN(TableColumnsTest)
#include "table_columns_test.moc"
