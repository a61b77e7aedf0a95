#include "app/tform1.h"
#include "pattern/str_to_int.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/dialogs.h"

#include <QLineEdit>

namespace tonkel {
namespace {

const QString HintTitle = QStringLiteral("Hinweis");

const QString SlotMessages[8] = {
    QStringLiteral("Der erste eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der zweite eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der dritte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der vierte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der fünfte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der sechste eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der siebte eingegebene Ton im Muster ist ungültig!"),
    QStringLiteral("Der achte eingegebene Ton im Muster ist ungültig!"),
};

const QString ToneMessages[3] = {
    QStringLiteral("Die Tonfrequenz A ist ungültig!"),
    QStringLiteral("Die Tonfrequenz B ist ungültig!"),
    QStringLiteral("Die Tonfrequenz C ist ungültig!"),
};

const QString RefusalOfC = QStringLiteral(
    "\"C\" darf nicht verwendet werden, da die RE429/RE329 nur zwei unterschiedliche Töne "
    "unterstützen!");

constexpr std::int32_t LowestTone = 150;
constexpr std::int32_t HighestTone = 5490;

} // namespace

void TForm1::StopPlayback()
{
    AudioOut1->setPaused(true);
    Timer5.setEnabled(false);
    Timer2.setEnabled(false);
}

void TForm1::Button2Click()
{
    Pattern.SlotCounter = 0;
    CurrentFreq = 0;
    Pattern.SlotFreq.fill(UnsetSlot);
    bool patternHasC = false;

    Pattern.RepeatCount = StrToInt(Edit4->text());
    Pattern.CycleCounter = 0;
    Pattern.PatternText = AAABBBCC->text();
    Pattern.RepeatCount = StrToInt(Edit4->text());

    // The last tone out of range, in the order A, B, C, names the message.
    int badTone = 0;
    const QLineEdit* toneEntries[3] = {Edit1, Edit2, Edit3};
    for (int tone = 1; tone <= 3; ++tone) {
        const QString text = toneEntries[tone - 1]->text();
        if (StrToInt(text) < LowestTone)
            badTone = tone;
        if (StrToInt(text) > HighestTone)
            badTone = tone;
    }

    // Slot i is the i-th character, compared exactly.
    const QList<uint> characters = Pattern.PatternText.toUcs4();
    for (int i = 1; i <= 8; ++i) {
        if (i > characters.size())
            continue;
        switch (characters[i - 1]) {
        case U'A': Pattern.SlotFreq[i] = StrToInt(Edit1->text()); break;
        case U'B': Pattern.SlotFreq[i] = StrToInt(Edit2->text()); break;
        case U'C':
            Pattern.SlotFreq[i] = StrToInt(Edit3->text());
            patternHasC = true;
            break;
        case U'_': Pattern.SlotFreq[i] = 0; break;
        default: break;
        }
    }

    AudioOut1->setPaused(false);
    if (Soundkate1.Checked())
        Timer5.setEnabled(true);
    if (PCLautsprecher1.Checked()) {
        AudioOut1->setPaused(true);
        Timer2.setEnabled(true);
    }

    Dialogs& dialogs = application_.dialogs();
    auto refuse = [&](const QString& message) {
        StopPlayback();
        dialogs.messageBox(message, HintTitle, MessageButtons::Ok, MessageIcon::None);
    };
    if (RE429RE3291.Checked() && patternHasC)
        refuse(RefusalOfC);
    for (int i = 1; i <= 8; ++i) {
        if (Pattern.SlotFreq[i] == UnsetSlot)
            refuse(SlotMessages[i - 1]);
    }
    if (badTone != 0)
        refuse(ToneMessages[badTone - 1]);
}

} // namespace tonkel
