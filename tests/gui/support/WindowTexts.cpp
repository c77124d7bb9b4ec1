/*
 * Gathers the texts a window shows and checks that the English catalogue changes them.
 * CompareWithEnglish reads one window built without the translator and a second one built while it
 * is installed, then CompareTranslated matches the two lists index by index. This relies on both
 * builds having the same widgets in the same order.
 */
#include "WindowTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

EnglishTranslation::EnglishTranslation() : loaded(translator.load(QString(ZORVIK_QM_PATH)))
{
    QCoreApplication::installTranslator(&translator);
}

EnglishTranslation::~EnglishTranslation()
{
    QCoreApplication::removeTranslator(&translator);
}

QStringList WindowTexts(const QWidget* window)
{
    QStringList texts{window->windowTitle()};
    for (const QLabel* label : window->findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QGroupBox* group : window->findChildren<QGroupBox*>())
        texts << group->title();
    for (const QAction* action : window->findChildren<QAction*>())
        texts << action->text() << action->iconText() << action->toolTip();
    for (const QMenu* menu : window->findChildren<QMenu*>())
        texts << menu->title();
    // Each column needs a header item, as its text is read without a null check.
    for (const QTableWidget* table : window->findChildren<QTableWidget*>())
        for (int column = 0; column < table->columnCount(); ++column)
            texts << table->horizontalHeaderItem(column)->text();
    texts.removeAll(QString());
    return texts;
}

void CompareTranslated(const QStringList& polish, const QStringList& english, const QStringList& neutral)
{
    // A text that is empty in one language only makes the lists differ in length. This check
    // returns then, which also keeps english[i] in range below.
    QCOMPARE(english.size(), polish.size());
    for (int i = 0; i < polish.size(); ++i)
        if (english[i] == polish[i] && !neutral.contains(polish[i]))
            QFAIL(qPrintable("not translated: " + polish[i]));
}

void CompareWithEnglish(const std::function<std::unique_ptr<QWidget>()>& make, const QStringList& neutral)
{
    // Must come before the translator is installed, because the window takes its texts while it is
    // being made.
    const QStringList polish = WindowTexts(make().get());
    EnglishTranslation english;
    QVERIFY(english.IsLoaded());
    CompareTranslated(polish, WindowTexts(make().get()), neutral);
}
