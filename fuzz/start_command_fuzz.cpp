/*
 * Runs a sequence of presses on one window and holds each against a model of the command.
 * readPresses cuts up the input; checkPress sets up the window, takes its state with observe, has
 * expectedOutcome work out the result from that state and the entry texts, and then presses the
 * button. Boxes and state are held to general rules first and then compared with the model
 * exactly. Presses of one input share the window, so a timer left running by one belongs to the
 * next one's starting state.
 */
#include "fuzz_failure.h"
#include "reference_integer.h"

#include "support/window_fixture.h"
#include "support/hint_messages.h"

#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// Presses "Start" on a main window of the program (virtual clock, virtual
// sound device, recorded boxes) with entries, family and output taken from
// the input, and checks each press against the rules of the command.
//
// Input: up to four presses of six lines each. The first line's first byte
// chooses (bit 0) the family RE429/RE329 over RE429NT/NT+, (bit 1) the PC
// speaker over the sound card, (bit 2) a platform with no timer left; the
// next lines are the texts of tone A, tone B, tone C, the passes and the pattern, in
// UTF-8. A line that is missing leaves its entry as it is.

using tonkel::fuzz::failure;
using tonkel::fuzz::shown;
using tonkel::test::WindowFixture;
using tonkel::test::RecordingDialogs;
namespace {
// The table of messages, as Qt texts for the comparisons below.
QString qt(const std::string& text) { return tonkel::toQString(text); }
const QString RefusalOfC = qt(tonkel::test::RefusalOfC);
const std::array<QString, 8> SlotMessages = [] {
    std::array<QString, 8> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = qt(tonkel::test::SlotMessages[i]);
    return texts;
}();
const std::array<QString, 3> ToneMessages = {qt(tonkel::test::ToneMessages[0]), qt(tonkel::test::ToneMessages[1]),
                                             qt(tonkel::test::ToneMessages[2])};
} // namespace

namespace {

const QString Hint = QStringLiteral("Hinweis");
const QString NoTimer = QStringLiteral("Nicht genügend Timer verfügbar");

// Place of a message in the table (1 to 10), or 0 if it is none of them.
int placeInTable(const QString& text)
{
    if (text == RefusalOfC)
        return 1;
    for (std::size_t i = 0; i < SlotMessages.size(); ++i) {
        if (text == SlotMessages[i])
            return 2 + static_cast<int>(i);
    }
    // The three tone messages share place 10; as checkPress wants rising places, no more than one
    // of them can pass in a press.
    for (const QString& tone : ToneMessages) {
        if (text == tone)
            return 10;
    }
    return 0;
}

// Marks a slot that no pattern character filled. It lies below the lowest permitted tone of 150,
// yet an entry of 123 can be read, and a slot holding that tone then counts as unset too.
constexpr std::int32_t Unset = 123;

struct Press {
    bool twoTone = false;
    bool speaker = false;
    bool noTimerLeft = false;
    std::array<std::optional<QString>, 5> texts; // tone A, tone B, tone C, the passes, the pattern
};

// A first line is enough for a press; texts the input does not reach stay without a value. An
// empty input still splits into one empty line and so gives one press with the flags off.
std::vector<Press> readPresses(const std::uint8_t* data, std::size_t size)
{
    QList<QByteArray> lines =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .split('\n');
    std::vector<Press> presses;
    for (qsizetype at = 0; at < lines.size() && presses.size() < 4; at += 6) {
        Press press;
        const QByteArray& flags = lines[at];
        // Only the first byte counts, and printable digits work: '3' is 0x33 and sets bits 0 and
        // 1, '7' is 0x37 and sets bit 2 as well.
        const int bits = flags.isEmpty() ? 0 : static_cast<unsigned char>(flags[0]);
        press.twoTone = bits & 1;
        press.speaker = bits & 2;
        press.noTimerLeft = bits & 4;
        for (qsizetype i = 0; i < 5 && at + 1 + i < lines.size(); ++i)
            press.texts[static_cast<std::size_t>(i)] = QString::fromUtf8(lines[at + 1 + i]);
        presses.push_back(press);
    }
    return presses;
}

// The characters of the pattern as the user sees them: a surrogate pair is
// one character.
QStringList characters(const QString& text)
{
    // A lone surrogate stays an element of its own. Positions in this list are slot positions:
    // after "A" and a surrogate pair, a "B" is third, not fourth.
    QStringList result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result << text.mid(i, 2);
            ++i;
        } else {
            result << text.mid(i, 1);
        }
    }
    return result;
}

// The defaulted comparison takes in every field, so a field added here also needs its line in
// observe and a rule in expectedOutcome, and one in describe for a failure to show it.
struct State {
    bool timer5 = false;
    bool timer2 = false;
    bool paused = false;
    std::array<std::int32_t, 8> slotFreq{};
    std::int32_t repeatCount = 0;
    std::int32_t cycleCounter = 0;
    std::int32_t slotCounter = 0;
    std::int32_t currentFreq = 0;
    QString patternText;
    bool operator==(const State&) const = default;
};

State observe(WindowFixture& f)
{
    State s;
    s.timer5 = f.controller().soundCardPlayer().slotTimer().isEnabled();
    s.timer2 = f.controller().beepPlayer().startTimer().isEnabled();
    s.paused = f.audio->isPaused();
    for (int i = 1; i <= 8; ++i)
        s.slotFreq[static_cast<std::size_t>(i - 1)] = f.controller().pattern().slotFrequency[i];
    s.repeatCount = f.controller().pattern().passes;
    s.cycleCounter = f.controller().pattern().passesCounted;
    s.slotCounter = f.controller().pattern().slotInPass;
    s.currentFreq = f.controller().pattern().soundingFrequency;
    s.patternText = qt(f.controller().pattern().text);
    return s;
}

QString describe(const State& s)
{
    QStringList slotFreq;
    for (std::int32_t v : s.slotFreq)
        slotFreq << QString::number(v);
    return QStringLiteral("Timer5=%1 Timer2=%2 Paused=%3 SlotFreq=[%4] RepeatCount=%5 "
                          "CycleCounter=%6 SlotCounter=%7 CurrentFreq=%8 PatternText=%9")
        .arg(s.timer5).arg(s.timer2).arg(s.paused).arg(slotFreq.join(','))
        .arg(s.repeatCount).arg(s.cycleCounter).arg(s.slotCounter).arg(s.currentFreq)
        .arg(shown(s.patternText));
}

// What one press must do, worked out from the rules alone.
struct Outcome {
    State after;
    QStringList hints;           // "Hinweis" boxes, in order
    std::optional<QString> error; // the one error box instead
};

// Follows the command step by step on a copy of the state, since an error ends it midway and what
// was set before then stays. The order of the steps is therefore part of the rules: unreadable
// passes leave the slots already cleared, but the old passes, pattern text and timers in place.
Outcome expectedOutcome(const State& before, const QString (&entry)[5], bool twoTone, bool speaker,
                        bool timerAvailable)
{
    Outcome out;
    State& s = out.after;
    s = before;
    s.slotCounter = 0;
    s.currentFreq = 0;
    s.slotFreq.fill(Unset);

    const QString& duration = entry[3];
    const std::optional<std::int32_t> repeat = tonkel::fuzz::referenceInteger(duration);
    if (!repeat) {
        out.error = tonkel::fuzz::referenceConvertMessage(duration);
        return out;
    }
    s.repeatCount = *repeat;
    s.cycleCounter = 0;
    s.patternText = entry[4];

    // The tones are read A, B, C, and the first unreadable one ends the press, with passes and
    // pattern text already new and the slots still unset.
    std::array<std::int32_t, 3> tones{};
    for (std::size_t t = 0; t < 3; ++t) {
        const std::optional<std::int32_t> value = tonkel::fuzz::referenceInteger(entry[t]);
        if (!value) {
            out.error = tonkel::fuzz::referenceConvertMessage(entry[t]);
            return out;
        }
        tones[t] = *value;
    }
    // The last tone outside 150 to 5490 wins: with A=100 and C=6000 only C is reported. A tone is
    // checked even if the pattern does not use it.
    int badTone = 0;
    for (int t = 0; t < 3; ++t) {
        if (tones[static_cast<std::size_t>(t)] < 150 || tones[static_cast<std::size_t>(t)] > 5490)
            badTone = t + 1;
    }

    bool hasC = false;
    const QStringList chars = characters(entry[4]);
    // Characters past the eighth are ignored. An unknown character, a lowercase a included, leaves
    // its slot unset, as does a short pattern: "ABC" with tones in range leaves slots 4 to 8 and
    // brings five messages. '_' gives 0, which is not unset and brings none.
    for (int i = 0; i < 8 && i < chars.size(); ++i) {
        std::int32_t& slot = s.slotFreq[static_cast<std::size_t>(i)];
        if (chars[i] == QStringLiteral("A"))
            slot = tones[0];
        else if (chars[i] == QStringLiteral("B"))
            slot = tones[1];
        else if (chars[i] == QStringLiteral("C")) {
            slot = tones[2];
            hasC = true;
        } else if (chars[i] == QStringLiteral("_"))
            slot = 0;
    }

    s.paused = false;
    // A timer that is already running needs no new one, so a repeated press succeeds even when
    // none is left. Otherwise the press ends here, before any hint, but with the pause state for
    // the chosen output already set.
    const bool wasEnabled = speaker ? before.timer2 : before.timer5;
    if (speaker)
        s.paused = true;
    if (!wasEnabled && !timerAvailable) {
        out.error = NoTimer;
        return out;
    }
    (speaker ? s.timer2 : s.timer5) = true;

    if (twoTone && hasC)
        out.hints << RefusalOfC;
    for (std::size_t i = 0; i < 8; ++i) {
        if (s.slotFreq[i] == Unset)
            out.hints << SlotMessages[i];
    }
    if (badTone != 0)
        out.hints << ToneMessages[static_cast<std::size_t>(badTone - 1)];
    // One hint is enough to stop both outputs, even a run started by an earlier press; passes,
    // pattern text and slots keep their new values.
    if (!out.hints.isEmpty()) {
        s.paused = true;
        s.timer5 = false;
        s.timer2 = false;
    }
    return out;
}

void checkPress(WindowFixture& f, const Press& press, int number)
{
    auto& form = *f.form;
    auto& ui = f.ui;
    if (press.twoTone)
        ui.twoToneFamilyItem.click();
    else
        ui.threeToneFamilyItem.click();
    if (press.speaker)
        ui.pcSpeakerItem.click();
    else
        ui.soundCardItem.click();
    QLineEdit* entries[5] = {ui.toneAEntry, ui.toneBEntry, ui.toneCEntry, ui.passesEntry, ui.patternEntry};
    for (std::size_t i = 0; i < 5; ++i) {
        if (press.texts[i])
            entries[i]->setText(*press.texts[i]);
    }
    // Read back from the widgets, because an entry without a new text keeps its old one and a line
    // edit may alter what setText hands it.
    QString entry[5];
    for (std::size_t i = 0; i < 5; ++i)
        entry[i] = entries[i]->text();

    // With the limit at the number already running, no further timer can start. Setting it at each
    // press also lifts the limit of the press before.
    const int running = f.clock.runningTimers();
    f.clock.setTimerLimit(press.noTimerLeft ? running : std::numeric_limits<int>::max());

    // Taken after the menu clicks and the new texts, so that what those change belongs to the
    // starting state and is not blamed on the press.
    const State before = observe(f);
    const Outcome expected =
        expectedOutcome(before, entry, press.twoTone, press.speaker, !press.noTimerLeft);

    // The output must be disarmed at the moment each "Hinweis" box opens.
    QStringList disarmedLate;
    f.dialogs.shown.clear();
    f.dialogs.whileOpen = [&](const RecordingDialogs::Shown& box) {
        if (box.kind == RecordingDialogs::Kind::MessageBox &&
            (!f.audio->isPaused() || form.controller().soundCardPlayer().slotTimer().isEnabled() || form.controller().beepPlayer().startTimer().isEnabled()))
            disarmedLate << qt(box.text);
    };
    f.pressStart();
    // The callback refers to locals of this call while the fixture lives on into the next press,
    // so it must not stay set.
    f.dialogs.whileOpen = nullptr;

    // The five texts go into one arg call, which fills them in a single pass, so a '%' sequence in
    // an entry stays as typed.
    const QString where = QStringLiteral("press %1 (%2, %3%4) with A=%5 B=%6 C=%7 Dauer=%8 "
                                         "Tonmuster=%9")
                              .arg(number)
                              .arg(press.twoTone ? "RE429/RE329" : "RE429NT/NT+")
                              .arg(press.speaker ? "PC-Lautsprecher" : "Soundkarte")
                              .arg(press.noTimerLeft ? ", no timer left" : "")
                              .arg(shown(entry[0]), shown(entry[1]), shown(entry[2]),
                                   shown(entry[3]), shown(entry[4]));
    struct Box {
        RecordingDialogs::Kind kind;
        QString text;
        QString title;
        tonkel::MessageButtons buttons;
        tonkel::MessageIcon icon;
    };
    std::vector<Box> boxes;
    for (const auto& box : f.dialogs.shown)
        boxes.push_back({box.kind, qt(box.text), qt(box.title), box.buttons, box.icon});

    // Whatever the model says: only table messages, in table order, at most
    // ten, all disarmed; or one error box alone.
    QStringList hints;
    // Places start at 1, so a first box from the table passes; a repeated message fails like one
    // out of order, since the place must rise.
    int lastPlace = 0;
    int errors = 0;
    for (const auto& box : boxes) {
        if (box.kind == RecordingDialogs::Kind::MessageBox) {
            const int place = placeInTable(box.text);
            if (place == 0 || box.title != Hint || box.buttons != tonkel::MessageButtons::Ok ||
                box.icon != tonkel::MessageIcon::None)
                failure(where + QStringLiteral(": box %1 / %2 is not a \"Hinweis\" of the table")
                                    .arg(shown(box.text), shown(box.title)));
            if (place <= lastPlace)
                failure(where + QStringLiteral(": %1 out of order").arg(shown(box.text)));
            lastPlace = place;
            hints << box.text;
        } else if (box.kind == RecordingDialogs::Kind::Error) {
            ++errors;
            if (box.icon != tonkel::MessageIcon::Error)
                failure(where + QStringLiteral(": error box without the error icon"));
        } else {
            failure(where + QStringLiteral(": unexpected message %1").arg(shown(box.text)));
        }
    }
    if (hints.size() > 10)
        failure(where + QStringLiteral(": %1 boxes").arg(hints.size()));
    if (errors > 1 || (errors == 1 && boxes.size() != 1))
        failure(where + QStringLiteral(": an error box came with other boxes"));
    if (!disarmedLate.isEmpty())
        failure(where + QStringLiteral(": output still armed while showing %1")
                            .arg(disarmedLate.join(QStringLiteral(", "))));
    const State after = observe(f);
    // Checked apart from the model, so a mistake in expectedOutcome cannot hide a timer left on.
    if (!hints.isEmpty() && (after.timer5 || after.timer2))
        failure(where + QStringLiteral(": refused, yet a timer is left enabled"));

    // And exactly what the rules say.
    const QStringList errorTexts = expected.error ? QStringList{*expected.error} : QStringList{};
    QStringList shownErrors;
    for (const auto& box : boxes) {
        if (box.kind == RecordingDialogs::Kind::Error)
            shownErrors << box.text;
    }
    // The order counts in this comparison. Boxes come before the state, so a wrong box is reported
    // as such and not as the state difference that may go with it.
    if (hints != expected.hints)
        failure(where + QStringLiteral(": showed [%1], the rules show [%2]")
                            .arg(hints.join(QStringLiteral(" | ")),
                                 expected.hints.join(QStringLiteral(" | "))));
    if (shownErrors != errorTexts)
        failure(where + QStringLiteral(": error boxes [%1], the rules show [%2]")
                            .arg(shownErrors.join(QStringLiteral(" | ")),
                                 errorTexts.join(QStringLiteral(" | "))));
    if (!(after == expected.after))
        failure(where + QStringLiteral(":\n  state    %1\n  expected %2")
                            .arg(describe(after), describe(expected.after)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt reads the platform when QApplication is constructed, so this has to come first; a value
    // set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so that it outlives the window built for each input; Qt also needs argc and argv to
    // stay valid as long as it exists.
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WindowFixture f;
    int number = 1;
    for (const Press& press : readPresses(data, size))
        checkPress(f, press, number++);
    return 0;
}
