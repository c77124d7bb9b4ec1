/*
 * Tests the reservations window and its add window against a real address manager working in
 * temporary folders. Before a test or data row, init makes the folders, then the core objects,
 * then two reservations; cleanup takes them down in the opposite order. A test opens the window
 * over that manager, edits, adds or removes through widget events, and compares the table with
 * what the manager holds. Handlers for the add window are registered before the click on the add
 * button, because they run during that click.
 */
#include "AddReservationDialog.h"
#include "AddressReservation.h"
#include "CoreObjects.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "ReservationsDialog.h"
#include "TestFolders.h"
#include "WidgetTestTools.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace
{
const QString ReservationsTitle = QString::fromUtf8("Rezerwacje adresów");
const QString BadMAC = QString::fromUtf8("Podany adres MAC jest nieprawidłowy!");
const QString BadIP = QString::fromUtf8("Podany adres IP jest nieprawidłowy!");
const QString MACTaken = QString::fromUtf8("Istnieje już rezerwacja dotycząca podanego adresu MAC!");
const QString IPTaken = QString::fromUtf8("Podany adres IP jest już zarezerwowany!");
const QString OutsideSubnet = QString::fromUtf8("Adres IP musi być w tej samej podsieci, co adresy z puli!");
}

// The _data slots supply the rows for cellEdit and addDialog; init and cleanup surround each row,
// so rows do not depend on each other.
class ReservationsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyListShowsHeadersOnly();
    void cellEdit_data();
    void cellEdit();
    void removeTakesFirstSelectedRowOnly();
    void addDialog_data();
    void addDialog();
    void addDialogCancelAddsNothing();

private:
    // Opens the reservations window over the current reservations.
    std::unique_ptr<ReservationsDialog> OpenDialog();
    QTableWidget* Table(ReservationsDialog* dialog) { return dialog->findChild<QTableWidget*>("tableWidget"); }
    QPushButton* Button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }
    void AddReservation(const char* hardwareAddress, const char* ipAddress);
    QStringList Stored(unsigned int index);

    // Declared before core, so that even without cleanup the folders would be destroyed after the
    // objects that use them.
    std::unique_ptr<TestFolders> folders;
    std::unique_ptr<CoreObjects> core;
    // Points into core and owns nothing; it is valid from init until cleanup.
    AddressManager* addressManager = nullptr;
};

void ReservationsDialogTest::init()
{
    // The default pool: 192.168.1.240 to 192.168.1.254, prefix 24.
    folders = std::make_unique<TestFolders>();
    // Must come after the folders: making them changes the working directory, and the address pool
    // reads its lease file from there.
    core = std::make_unique<CoreObjects>();
    addressManager = &core->addressManager;
    // The tests count on this order: index 0 ends in .10, index 1 in .20.
    AddReservation("00:11:22:33:44:55", "192.168.1.10");
    AddReservation("00:aa:bb:cc:dd:ee", "192.168.1.20");
}

void ReservationsDialogTest::cleanup()
{
    // The core objects go first, while the working directory is still the temporary one; resetting
    // the folders switches back to the previous directory.
    core.reset();
    folders.reset();
}

std::unique_ptr<ReservationsDialog> ReservationsDialogTest::OpenDialog()
{
    auto dialog = std::make_unique<ReservationsDialog>(addressManager, nullptr);
    dialog->show();
    if (!QTest::qWaitForWindowActive(dialog.get()))
        qWarning("the reservations window did not become active");
    return dialog;
}

void ReservationsDialogTest::AddReservation(const char* hardwareAddress, const char* ipAddress)
{
    addressManager->AddAddressReservation(
        AddressReservation(HardwareAddress(hardwareAddress), IPv4Address(ipAddress)));
}

// Gives the reservation in the manager's own spelling, whatever was typed: an address entered as
// 001122334477 reads back as 00:11:22:33:44:77.
QStringList ReservationsDialogTest::Stored(unsigned int index)
{
    const AddressReservation reservation = addressManager->GetAddressReservation(index);
    return {QString::fromStdString(reservation.GetHardwareAddress().ToString()),
            QString::fromStdString(reservation.GetIPAddress().ToString())};
}

void ReservationsDialogTest::emptyListShowsHeadersOnly()
{
    // The higher index goes first. Removing 0 first would move the other reservation down to 0 and
    // leave nothing at 1.
    addressManager->RemoveAddressReservation(1);
    addressManager->RemoveAddressReservation(0);
    auto dialog = OpenDialog();
    QTableWidget* table = Table(dialog.get());
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Adres MAC"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("Adres IP"));
    // The user cannot drag the column border, and the window keeps the width checked below.
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(!Button(dialog.get(), "pushButtonRemove")->isEnabled());
    QCOMPARE(dialog->width(), 300);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
}

void ReservationsDialogTest::cellEdit_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("stored");

    // Row 0 holds 00:11:22:33:44:55 / 192.168.1.10; row 1 holds 00:aa:bb:cc:dd:ee / 192.168.1.20.
    QTest::newRow("hyphens refused") << 0 << "00-11-22-33-44-77" << BadMAC
                                     << QStringList{"00:11:22:33:44:55", "192.168.1.10"};
    // Twelve hex digits without separators are accepted and stored with colons.
    QTest::newRow("bare hex accepted") << 0 << "001122334477" << QString()
                                       << QStringList{"00:11:22:33:44:77", "192.168.1.10"};
    // Typing the row's present address again is no conflict: the search for duplicates leaves out
    // the row being edited.
    QTest::newRow("own entry not compared") << 1 << "192.168.1.10" << QString()
                                            << QStringList{"00:11:22:33:44:55", "192.168.1.10"};
    // The same search does cover the other rows, here row 1, and the edit is refused.
    QTest::newRow("other row's MAC") << 0 << "00:aa:bb:cc:dd:ee" << MACTaken
                                     << QStringList{"00:11:22:33:44:55", "192.168.1.10"};
    QTest::newRow("other row's IP") << 1 << "192.168.1.20" << IPTaken
                                    << QStringList{"00:11:22:33:44:55", "192.168.1.10"};
    QTest::newRow("emptied IP is 0.0.0.0") << 1 << "" << OutsideSubnet
                                           << QStringList{"00:11:22:33:44:55", "192.168.1.10"};
    // 300 is above 255, the largest value of one part, so the text is refused before any subnet
    // question arises.
    QTest::newRow("bad IP") << 1 << "192.168.1.300" << BadIP << QStringList{"00:11:22:33:44:55", "192.168.1.10"};
    // A reservation may lie outside the pool: 5 is below the pool's first address, 240, but the
    // first 24 bits agree.
    QTest::newRow("IP inside subnet, outside pool") << 1 << "192.168.1.5" << QString()
                                                    << QStringList{"00:11:22:33:44:55", "192.168.1.5"};
}

void ReservationsDialogTest::cellEdit()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);

    auto dialog = OpenDialog();
    CheckFirstRowEdit(dialog.get(), column, typed, message, ReservationsTitle, stored);
    // Without this the checks below would still run after a failure inside the helper, which can
    // return only from itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Stored(0), stored);
    // The second reservation must not change, whichever column of the first was edited.
    QCOMPARE(Stored(1), (QStringList{"00:aa:bb:cc:dd:ee", "192.168.1.20"}));
}

void ReservationsDialogTest::removeTakesFirstSelectedRowOnly()
{
    // Becomes index 2, so that there are two rows to select after the first.
    AddReservation("00:00:00:00:00:03", "192.168.1.30");
    auto dialog = OpenDialog();
    QTableWidget* table = Table(dialog.get());
    QPushButton* remove = Button(dialog.get(), "pushButtonRemove");
    QVERIFY(!remove->isEnabled());

    ClickRow(table, 1);
    // Shift extends the selection to row indexes 1 and 2.
    ClickRow(table, 2, Qt::ShiftModifier);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 2);
    QVERIFY(remove->isEnabled());

    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(addressManager->GetAddressReservationsCount(), 2u);
    QCOMPARE(Stored(0), (QStringList{"00:11:22:33:44:55", "192.168.1.10"}));
    // Only .20, the first selected, is gone. The reservation for .30 was selected too, but it
    // stays and moves from index 2 to 1.
    QCOMPARE(Stored(1), (QStringList{"00:00:00:00:00:03", "192.168.1.30"}));
    QCOMPARE(TableTexts(table).size(), 2);
    QVERIFY(table->selectedItems().isEmpty());
    // With the selection cleared by the refill, a further removal needs a new choice of row.
    QVERIFY(!remove->isEnabled());
}

void ReservationsDialogTest::addDialog_data()
{
    QTest::addColumn<QString>("hardwareAddress");
    QTest::addColumn<QString>("ipAddress");
    QTest::addColumn<QString>("message");

    // The rows with two faults fix the order of the checks: here the MAC address is reported
    // before the IP address.
    QTest::newRow("both wrong: MAC message") << "00-11" << "300.1.1.1" << BadMAC;
    QTest::newRow("bad IP") << "001122334477" << "192.168.1." << BadIP;
    // Both addresses are taken by the first reservation; the MAC conflict is the one reported.
    QTest::newRow("same as existing: MAC first") << "00:11:22:33:44:55" << "192.168.1.10" << MACTaken;
    // The MAC address is new, so the check gets as far as the IP address, which the second
    // reservation holds.
    QTest::newRow("IP taken") << "00:11:22:33:44:77" << "192.168.1.20" << IPTaken;
    // Both addresses are well formed and free; only the first 24 bits differ from the pool's.
    QTest::newRow("outside subnet") << "00:11:22:33:44:77" << "10.0.0.1" << OutsideSubnet;
    QTest::newRow("valid, by Enter") << "001122334477" << "192.168.1.30" << QString();
}

void ReservationsDialogTest::addDialog()
{
    QFETCH(QString, hardwareAddress);
    QFETCH(QString, ipAddress);
    QFETCH(QString, message);

    // Has to exist before the add window opens, since a refusal shows its box while the handler
    // below is running.
    MessageBoxCatcher catcher;
    auto dialog = OpenDialog();
    bool stayedOpen = false;
    QStringList fieldsAfter;
    WhenModalShown([&](QWidget* modal) {
        auto* add = qobject_cast<AddReservationDialog*>(modal);
        QVERIFY(add);
        QCOMPARE(add->windowTitle(), QString::fromUtf8("Dodaj rezerwację"));
        auto* macField = add->findChild<QLineEdit*>("lineEditHardwareAddress");
        auto* ipField = add->findChild<QLineEdit*>("lineEditIPAddress");
        // Typed key by key as a user would, so a field that swallowed or changed a character would
        // show up in fieldsAfter.
        QTest::keyClicks(macField, hardwareAddress);
        QTest::keyClicks(ipField, ipAddress);
        // Enter in a field presses the default button, OK.
        QTest::keyClick(ipField, Qt::Key_Return);
        // A refused entry leaves the window open, an accepted one hides it; the state is taken
        // before close() below hides it in either case.
        stayedOpen = add->isVisible();
        fieldsAfter = {macField->text(), ipField->text()};
        add->close();
    });
    QTest::mouseClick(Button(dialog.get(), "pushButtonAdd"), Qt::LeftButton);

    // The fields keep the text as typed in both outcomes. A bare 001122334477 is not rewritten
    // with colons in the field, only in the table.
    QCOMPARE(fieldsAfter, (QStringList{hardwareAddress, ipAddress}));
    const QVector<QStringList> rows = TableTexts(Table(dialog.get()));
    if (message.isEmpty())
    {
        QCOMPARE(catcher.Count(), 0);
        QVERIFY(!stayedOpen);
        QCOMPARE(rows.size(), 3);
        // The new row comes last and shows the address with colons, though the digits were typed
        // without them.
        QCOMPARE(rows[2], (QStringList{"00:11:22:33:44:77", "192.168.1.30"}));
    }
    else
    {
        QCOMPARE(catcher.Count(), 1);
        QCOMPARE(catcher.Last().text, message);
        // The box carries the reservations window's title, not the add dialog's.
        QCOMPARE(catcher.Last().title, ReservationsTitle);
        QVERIFY(stayedOpen);
        // After a refusal both the table and the manager still have the two reservations from
        // init.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(addressManager->GetAddressReservationsCount(), 2u);
    }
}

void ReservationsDialogTest::addDialogCancelAddsNothing()
{
    auto dialog = OpenDialog();
    // A row is selected first, so that the empty selection at the end can tell that the table was
    // refilled.
    ClickRow(Table(dialog.get()), 0);
    WhenModalShown([](QWidget* modal) {
        // Both values are valid and free, so the count below would be 3 if Cancel stored them.
        QTest::keyClicks(modal->findChild<QLineEdit*>("lineEditHardwareAddress"), "001122334477");
        QTest::keyClicks(modal->findChild<QLineEdit*>("lineEditIPAddress"), "192.168.1.30");
        QTest::mouseClick(modal->findChild<QPushButton*>("pushButtonCancel"), Qt::LeftButton);
    });
    QTest::mouseClick(Button(dialog.get(), "pushButtonAdd"), Qt::LeftButton);
    QCOMPARE(addressManager->GetAddressReservationsCount(), 2u);
    // The table is refilled all the same: the selection is gone.
    QVERIFY(Table(dialog.get())->selectedItems().isEmpty());
    QVERIFY(!Button(dialog.get(), "pushButtonRemove")->isEnabled());
}

// QTEST_MAIN supplies main() with the application object that widgets need.
QTEST_MAIN(ReservationsDialogTest)
#include "reservations_dialog_test.moc"
