#pragma once

#include <QStringList>
#include <QTranslator>

#include <functional>
#include <memory>

class QWidget;

// Installs the English catalogue of the build tree for its lifetime.
class EnglishTranslation
{
public:
    EnglishTranslation();
    ~EnglishTranslation();
    EnglishTranslation(const EnglishTranslation&) = delete;
    EnglishTranslation& operator=(const EnglishTranslation&) = delete;

    bool IsLoaded() const { return loaded; }

private:
    QTranslator translator;
    bool loaded;
};

// Every text a user reads on a window, in a fixed order: its title, the texts of its labels,
// buttons, group boxes, actions and menus and the headers of its tables; empty texts left out.
QStringList WindowTexts(const QWidget* window);

// The texts of the window built without translation and with the English one must differ,
// except for the given language-neutral texts. Fails the running test otherwise.
void CompareTranslated(const QStringList& polish, const QStringList& english, const QStringList& neutral);

// Makes the window twice, without translation and then with the English one installed, and
// compares their texts as CompareTranslated does.
void CompareWithEnglish(const std::function<std::unique_ptr<QWidget>()>& make, const QStringList& neutral);
