// The leases window: the leases in force, their remaining time rounded down to 5 s, refreshed
// by its timer.
#include "../core/FakeClock.h"
#include "CoreObjects.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "LeasesDialog.h"
#include "TestFolders.h"
#include "WidgetTestTools.h"
#include "WindowTexts.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{
// Calls the timer's slot by name through the meta-object, so a test need not wait for the timer.
// The direct connection runs it before invokeMethod returns, and the table can be read at once.
void Refresh(LeasesDialog& dialog)
{
    QMetaObject::invokeMethod(&dialog, "TimerTimeout", Qt::DirectConnection);
}
}

// Each test makes its own folders and core as locals, folders first, so the folders are destroyed
// after the core.
class LeasesDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void remainingTimeRoundedAndExpiredHidden();
    void refreshReusesTheRowsThatStay();
    void emptyTable();
    void textsInEnglish();
};

void LeasesDialogTest::remainingTimeRoundedAndExpiredHidden()
{
    TestFolders folders;
    // The expected seconds hold only if time moves by Advance alone, so the clock is set before
    // the core and its leases exist.
    FakeClock clock(1'700'000'000);
    CoreObjects core;
    const HardwareAddress first(std::string("00:1a:2b:3c:4d:01"));
    core.addressManager.AddLease(first, IPv4Address(10, 0, 0, 30), 3599);
    core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:02")), IPv4Address(10, 0, 0, 20), 7);
    core.addressManager.AddLease(HardwareAddress(), IPv4Address(10, 0, 0, 10), 0);
    // Four leases, three rows: 3599 is shown as 3595 and 7 as 5, a lease with 0 s left still
    // counts as in force, and this one with -1 does not.
    core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:04")), IPv4Address(10, 0, 0, 40), -1);

    LeasesDialog dialog(&core.addressManager, nullptr);
    auto* table = dialog.findChild<QTableWidget*>("tableWidget");
    // In the pool's order; a client without hardware address bytes has an empty first cell.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(TableTexts(table).at(0), (QStringList{"00:1a:2b:3c:4d:01", "10.0.0.30", "3595"}));
    QCOMPARE(TableTexts(table).at(1), (QStringList{"00:1a:2b:3c:4d:02", "10.0.0.20", "5"}));
    QCOMPARE(TableTexts(table).at(2), (QStringList{"", "10.0.0.10", "0"}));
    QCOMPARE(table->item(0, 0)->textAlignment(), int(Qt::AlignHCenter));

    // The dialog was never shown, so building it must have started the timer.
    auto* timer = dialog.findChild<QTimer*>();
    QVERIFY(timer != nullptr && timer->isActive());
    QCOMPARE(timer->interval(), 5000);

    // Five seconds on: the two short leases have run out, a released one is gone as well.
    clock.Advance(5);
    // The client of the released address returns under a new one, and its row comes last.
    core.addressManager.ReleaseAddress(IPv4Address(10, 0, 0, 30));
    core.addressManager.AddLease(first, IPv4Address(10, 0, 0, 50), 10);
    Refresh(dialog);
    QCOMPARE(table->rowCount(), 2);
    // 7 - 5 leaves 2 s, which rounds down to 0 but keeps its row; the lease that had 0 is now at
    // -5 and drops out.
    QCOMPARE(TableTexts(table).at(0), (QStringList{"00:1a:2b:3c:4d:02", "10.0.0.20", "0"}));
    QCOMPARE(TableTexts(table).at(1), (QStringList{"00:1a:2b:3c:4d:01", "10.0.0.50", "10"}));
    QVERIFY(timer->isActive());
}

void LeasesDialogTest::refreshReusesTheRowsThatStay()
{
    TestFolders folders;
    FakeClock clock(1'700'000'000);
    CoreObjects core;
    core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:01")), IPv4Address(10, 0, 0, 1), 100);
    core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:02")), IPv4Address(10, 0, 0, 2), 3);
    core.addressManager.AddLease(HardwareAddress(), IPv4Address(10, 0, 0, 3), 200);
    LeasesDialog dialog(&core.addressManager, nullptr);
    auto* table = dialog.findChild<QTableWidget*>("tableWidget");
    // The table's own items, row by row, kept to compare pointers later: a refresh that built new
    // items would show the same texts but fail that comparison.
    QVector<QTableWidgetItem*> shown;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            shown << table->item(row, column);

    // The middle lease runs out and two come after the last: the rows move up into the same items,
    // and only the new row gets new ones.
    clock.Advance(5);
    core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:04")), IPv4Address(10, 0, 0, 4), 50);
    core.addressManager.AddLease(HardwareAddress(std::string("00:1a:2b:3c:4d:05")), IPv4Address(10, 0, 0, 5), 60);
    Refresh(dialog);
    // 100 - 5 gives 95 and 200 - 5 gives 195, while 3 - 5 is below zero and loses its row.
    QCOMPARE(TableTexts(table), (QVector<QStringList>{{"00:1a:2b:3c:4d:01", "10.0.0.1", "95"},
                                                      {"", "10.0.0.3", "195"},
                                                      {"00:1a:2b:3c:4d:04", "10.0.0.4", "50"},
                                                      {"00:1a:2b:3c:4d:05", "10.0.0.5", "60"}}));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            QCOMPARE(table->item(row, column), shown[row * 3 + column]);
    // Row 3 has new items, which need the centring set as well.
    QCOMPARE(table->item(3, 2)->textAlignment(), int(Qt::AlignHCenter));

    // Only the lease without hardware address bytes is left: one row, its items the first row's,
    // and the first column as narrow as its header.
    clock.Advance(100);
    Refresh(dialog);
    // 105 s have passed since the first leases: 200 - 105 is 95, while the others are at -5, -50
    // and -40.
    QCOMPARE(TableTexts(table), (QVector<QStringList>{{"", "10.0.0.3", "95"}}));
    QCOMPARE(table->item(0, 0), shown[0]);
    // With an empty cell the header alone sets the width, so a refresh has to let the column
    // shrink, not just grow.
    QCOMPARE(table->columnWidth(0), table->horizontalHeader()->sectionSizeHint(0) + 20);
    QCOMPARE(table->rowHeight(0), 20);
}

void LeasesDialogTest::emptyTable()
{
    TestFolders folders;
    CoreObjects core;
    LeasesDialog dialog(&core.addressManager, nullptr);
    auto* table = dialog.findChild<QTableWidget*>("tableWidget");
    QCOMPARE(table->rowCount(), 0);
    // Without rows the headers alone decide the widths, 20 pixels more than their size hint.
    QHeaderView* header = table->horizontalHeader();
    QCOMPARE(table->columnWidth(0), header->sectionSizeHint(0) + 20);
    QCOMPARE(table->columnWidth(1), header->sectionSizeHint(1) + 20);
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(dialog.width(), 394);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
}

void LeasesDialogTest::textsInEnglish()
{
    TestFolders folders;
    CoreObjects core;
    // The core has no leases, so the table adds no rows of data to the texts compared.
    CompareWithEnglish([&] { return std::make_unique<LeasesDialog>(&core.addressManager, nullptr); }, {});
}

QTEST_MAIN(LeasesDialogTest)
#include "leases_dialog_test.moc"
