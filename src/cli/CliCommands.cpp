/*
 * Holds the command-line commands of a printer utility: a table ties the words of each command to
 * its help text and functions, and the functions before it do the work. LocateCommand picks a row
 * from the typed words, CheckedArguments cuts those words off, tests the argument count and runs
 * the row's check, and Run calls its run function. Checks report bad input by throwing UsageError,
 * so the run functions take their arguments as already tested. A run function builds the editors
 * and operations it needs on the Context's Session, appends its lines to c.output and returns an
 * exit status. That status mostly comes from flags the operations leave in session.state and in
 * the port.
 */
#include "cli/CliCommands.h"

#include <QBuffer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <array>
#include <cstdio>

#include "cli/ApplyRun.h"
#include "cli/CliUserPort.h"
#include "cli/CommandLine.h"
#include "cli/PreviewCommand.h"
#include "core/AppState.h"
#include "features/custom_values/CustomizedValueCodec.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "features/info/ModelInfoDisplay.h"
#include "features/info/ModelInformation.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "features/nv_images/NvImageOperations.h"
#include "features/nv_images/NvImageSelection.h"
#include "features/nv_images/NvImageSurface.h"
#include "features/nv_images/NvbFile.h"
#include "features/nv_images/PictureLoader.h"
#include "features/print_assist/PrintAssistCommands.h"
#include "features/print_assist/PrintAssistOperations.h"
#include "features/printer_custom/PrnCustomAccepted.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomGroups.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "features/user_fonts/FontDataFile.h"
#include "features/user_fonts/FontPreview.h"
#include "features/user_fonts/UserFontEditor.h"
#include "features/user_fonts/UserFontOperations.h"
#include "session/Session.h"

namespace cli {

namespace {

// A value that did not come from the printer.
const QString kMissing = QStringLiteral("?");

// The compact form has no line breaks, so a whole document is one entry of c.output. QJsonObject
// keeps its keys sorted, so the printed order is alphabetical and not the order of the inserts.
void PrintJson(Context& c, const QJsonObject& object) {
    c.output.append(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// A failed link, or a printer that answered nothing to the model check: a script is told the
// printer was not reached, not that a question needed --yes.
bool LinkFailed(const Context& c) {
    // An unanswered model check alone is not a failure: it counts only when the port also
    // declined. A run that was allowed to go on past the check can therefore still end in kDone.
    return c.session.state.LinkError || c.port.GaveUpLink() ||
           (c.session.modelCheckUnanswered && c.port.Declined());
}

// The exit status of a command that talked to the printer: a link failure first, then a
// question that stopped it, then whether all it was to read came back in its valid form.
int Status(const Context& c, bool incomplete = false) {
    // This test has to come before the one for a declined question. An unanswered model check that
    // stopped the command sets Declined too, so with the order reversed it would come out as
    // kDeclined although the printer was never reached.
    if (LinkFailed(c)) {
        return kFailed;
    }
    // Cancelled belongs to the present command, because Run clears it before calling the run
    // function.
    if (c.port.Declined() || c.session.state.Cancelled) {
        return kDeclined;
    }
    // Reached only when the link held and no question stopped the command. A memsw get that shows
    // one bit as "?" ends here with incomplete set and returns kFailed, even though its output was
    // printed.
    return incomplete ? kFailed : kDone;
}

// info's document: each label the printer answered in its question's form, null for every
// value not read.
QJsonObject InfoJson(const ModelInfoDisplay& display, bool management) {
    // The read flag decides here, not the text. The plain output of RunInfo tests the text for
    // emptiness instead, so a label that has text but is not flagged as read is null in JSON and
    // still shown in plain form.
    const auto value = [&display](std::size_t index) {
        return JsonText(display.read[index] ? display.modelId[index] : QString());
    };
    const QString dip = display.DipSwitchBits();
    QJsonObject object{
        {QStringLiteral("schema"), kJsonSchema},
        {QStringLiteral("command"), QStringLiteral("info")},
        {QStringLiteral("model_id"), value(0)},
        {QStringLiteral("type_id"), value(1)},
        {QStringLiteral("firmware_id"), value(2)},
        {QStringLiteral("firmware_version"), value(3)},
        {QStringLiteral("serial_no"), value(4)},
        {QStringLiteral("cg_font"), value(5)},
        {QStringLiteral("dip_switches"), dip.isEmpty() ? QJsonValue() : QJsonValue(dip)},
    };
    // Outside management mode these three keys are left out altogether, not set to null, so a
    // script can tell "not asked for" from "not read".
    if (management) {
        object.insert(QStringLiteral("manufacturer"), value(6));
        object.insert(QStringLiteral("model_name"), value(7));
        object.insert(QStringLiteral("checksum"), value(8));
    }
    return object;
}

// Gives the keys of a normal info document from a display that no query has filled, so a script
// parses one shape whether or not the printer was reached. Management comes from the flags because
// no Session is passed in.
QJsonObject UnreachedInfo(const QStringList&, const Flags& flags) {
    return InfoJson(ModelInfoDisplay{}, flags.management);
}

// info: who the printer is, label by label as the window shows it ("ERR" for a reply not in its
// form), "?" for a label that no reply filled; in JSON null for every value not read.
int RunInfo(Context& c, const QStringList&) {
    Session& session = c.session;
    ModelInfoDisplay display;
    ModelInformation information(session, display);
    // Fills display through the reference given above. Both output forms read display afterwards,
    // so nothing may be printed before this call.
    information.GetInformation();

    // Turns an empty text into a null QString. The row function below tests isNull, and an empty
    // QString that is not null would be printed as a blank instead of "?".
    const auto label = [&display](std::size_t index) {
        const QString& text = display.modelId[index];
        return text.isEmpty() ? QString() : text;
    };
    const QString dip = display.DipSwitchBits();
    const bool management = session.state.ManagementMode;
    if (c.flags.json) {
        PrintJson(c, InfoJson(display, management));
    } else {
        const auto row = [&c](const char* caption, const QString& text) {
            c.output.append(QLatin1String(caption) + QStringLiteral(": ") +
                            (text.isNull() ? kMissing : text));
        };
        // The number is the slot in display.modelId, in the same numbering InfoJson uses, where 6
        // to 8 are the management labels. Change both together, or plain and JSON output will name
        // different values alike.
        const std::pair<const char*, std::size_t> rows[] = {
            {"Model ID", 0},         {"Type ID", 1},    {"Firmware Version ID", 2},
            {"Firmware Version", 3}, {"Serial No.", 4}, {"CG Font", 5}};
        for (const auto& [caption, index] : rows) {
            row(caption, label(index));
        }
        row("DIP Switch (DS1)", dip.isEmpty() ? QString() : dip);
        if (!dip.isEmpty()) {
            // One line for each switch, counted from 1: k = 0 prints "  1  " and the first
            // tooltip. Without DIP switch bits the whole block is left out and only the "?" of the
            // row above remains.
            for (std::size_t k = 0; k < 8; ++k) {
                c.output.append(QStringLiteral("  %1  ").arg(k + 1) +
                                display.dipSwitches.tooltips[k]);
            }
        }
        if (management) {
            row("Manufacturer", label(6));
            row("Model Name", label(7));
            row("Check Sum", label(8));
        }
    }
    // Info asks nothing: a wrong model or a reply in the wrong form is a failure.
    return LinkFailed(c) || !information.EveryReplyValid() ? kFailed : kDone;
}

// memsw get: the four switches as the editor shows them, bit 1 first, "?" for a bit that came
// back as neither 0 nor 1; a switch no reply brought is "?" (null).
int RunMemswGet(Context& c, const QStringList&) {
    MemorySwitchEditor editor;
    MemorySwitchOperations operations(c.session, editor);
    operations.GetMemorySwitches();
    bool incomplete = false;
    QJsonObject object;
    for (int s = 0; s < 4; ++s) {
        const QString key = QStringLiteral("MemSW") + QString::number(s + 1);
        QString bits;
        // SwitchesRead is used as a count from the first switch. With 2 read, MemSW1 and MemSW2
        // are shown, while MemSW3 and MemSW4 keep null bits and make the result incomplete.
        if (s < operations.SwitchesRead()) {
            bits = editor.Shown(s);
            // A switch with an unclear bit, such as "0?000000", is still printed in full. It only
            // turns the exit status into a failure, so a script must look at the status and not
            // just at the presence of a line.
            incomplete = incomplete || bits.contains(kMissing);
        } else {
            incomplete = true;
        }
        if (c.flags.json) {
            object.insert(key, JsonText(bits));
        } else {
            c.output.append(key + QLatin1Char('=') + (bits.isNull() ? kMissing : bits));
        }
    }
    if (c.flags.json) {
        PrintJson(c, object);
    }
    return Status(c, incomplete);
}

// The table asks for four arguments and CheckedArguments has counted them, so only the form is
// tested here. "1010000" with seven digits is refused, as is any text with another character among
// the eight.
void CheckMemswSet(const QStringList& args, const Flags&) {
    static const QRegularExpression bits(QStringLiteral("^[01]{8}$"));
    for (const QString& text : args) {
        if (!bits.match(text).hasMatch()) {
            throw UsageError{QStringLiteral("memsw set takes four switches of eight 0 and 1, bit "
                                            "1 first; \"%1\" is not one")
                                 .arg(text)};
        }
    }
}

// memsw set S1 S2 S3 S4: the four switches, bit 1 first, written as a replayed file would.
int RunMemswSet(Context& c, const QStringList& args) {
    // The loop takes exactly four arguments without testing the size. It relies on the table's
    // count of 4 for memsw set, and the two have to change together.
    std::array<QString, 4> switches;
    for (std::size_t s = 0; s < switches.size(); ++s) {
        switches[s] = args.at(qsizetype(s));
    }
    // memsw set, cv register and pc send clear Interactive, while the restore commands leave it as
    // it is. Nothing here puts it back, so later work on the same Session sees it cleared.
    c.session.state.Interactive = false;
    MemorySwitchEditor editor;
    // The editor is what carries the four values to the operation, so it has to be filled before
    // SetMemorySwitches is called.
    editor.Fill(switches);
    MemorySwitchOperations(c.session, editor).SetMemorySwitches();
    return Status(c);
}

// memsw defaults: the printer restores its shipment switches.
int RunMemswDefaults(Context& c, const QStringList&) {
    MemorySwitchEditor editor;
    MemorySwitchOperations(c.session, editor).RestoreMemorySwitches();
    return Status(c);
}

// cv get: the customized values and serial conditions, each with its list index and text;
// a value no reply brought is "?" (null).
int RunCvGet(Context& c, const QStringList&) {
    CustomizedValueLists lists;
    CustomizedValueOperations operations(c.session, lists);
    operations.ShowCustomizedValues();
    operations.ReceiveCustomizedValues();
    bool incomplete = false;
    QJsonObject object;
    const auto values = cv::Values();
    // The index i is shared by cv::Values, ValueRead, lists.index and cv::ListItems. These have to
    // stay in the same order, or a key would be printed with the value of another.
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Outside management mode the Special values are neither printed nor counted as missing,
        // so one that was not read cannot make the command fail for a user who is not shown it.
        if (values[i].group == cv::Group::Special && !c.session.state.ManagementMode) {
            continue;
        }
        const QString key = QString::fromLatin1(values[i].key);
        // ValueRead decides whether a value is reported, not the index held in lists, because
        // ShowCustomizedValues has already worked on the same lists before the reception. Without
        // this test such an index could pass for an answer of the printer.
        if (!operations.ValueRead(i)) {
            incomplete = true;
            if (c.flags.json) {
                object.insert(key, QJsonValue());
            } else {
                c.output.append(key + QStringLiteral(": ") + kMissing);
            }
            continue;
        }
        const int index = lists.index[i];
        // value() gives an empty text for an index outside the list, where at() would be an
        // invalid access. The index is still reported as it came.
        const QString text = cv::ListItems(int(i)).value(index);
        if (c.flags.json) {
            object.insert(
                key, QJsonObject{{QStringLiteral("index"), index}, {QStringLiteral("text"), text}});
        } else {
            // Only the plain form trims the text. JSON carries it as the list holds it, spaces
            // included, so the two may differ at the ends.
            c.output.append(key + QStringLiteral(": ") + text.trimmed() +
                            QStringLiteral("  (list index ") + QString::number(index) +
                            QLatin1Char(')'));
        }
    }
    if (c.flags.json) {
        PrintJson(c, object);
    }
    return Status(c, incomplete);
}

// cv defaults, cv serial-defaults, cv all-defaults: the printer restores shipment values.
int RunCvRestore(Context& c, void (CustomizedValueOperations::*restore)()) {
    // The three restore commands differ only in the member function they call. The table's run
    // function takes just the Context and the arguments, so small wrappers such as RunCvDefaults
    // each bind one member to this body.
    CustomizedValueLists lists;
    CustomizedValueOperations operations(c.session, lists);
    (operations.*restore)();
    return Status(c);
}

// cv register: the values and register boxes of the settings file, written as a replayed file
// would.
int RunCvRegister(Context& c, const QStringList&) {
    CustomizedValueLists lists;
    CustomizedValueOperations operations(c.session, lists);
    operations.ShowCustomizedValues();
    lists.SetBoxes(c.flags.boxes);
    // noUserValues and noSerial can only take a register box away: a box that is already false
    // stays false without them. They are applied last, on top of what ShowCustomizedValues and
    // SetBoxes left in the lists, so they win over both.
    lists.registerUser = lists.registerUser && !c.flags.noUserValues;
    lists.registerSerial = lists.registerSerial && !c.flags.noSerial;
    c.session.state.Interactive = false;
    // Works from the lists as they stand now, so every change to a value or a box has to be made
    // above this call.
    operations.RegisterCustomizedValues();
    return Status(c);
}

// pc register-initial, pc return-initial: the printer keeps its current settings as its
// power-on setting, or goes back to its own defaults (GS ( M).
int RunPcRegistration(Context& c, void (PrnCustomOperations::*operation)()) {
    // The operations object is built on a form and a list, but nothing is composed in them here,
    // unlike in RunPcSend. The chosen member is called straight away.
    PrnCustomForm form;
    PrnCustomList list(c.session.state);
    (PrnCustomOperations(c.session, form, list).*operation)();
    return Status(c);
}

// A line of pc send: its key and value in upper case, the group they set.
struct PcLine {
    QString key;
    QString value;
    // A negative group means that the line sets nothing known. It is the value a line without "="
    // keeps, and CheckPcSend refuses any line whose group is below 0.
    int group = -1;
};

// Cuts at the first "=", so a later one stays part of the value. For "PCCodePage= PC437" the "="
// is at position 10: the key is the 10 characters before it, as "PCCODEPAGE", and the value is the
// rest without its blank, "PC437". CheckPcSend and RunPcSend both split through here, so what was
// checked is what is sent.
PcLine SplitPcLine(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
        return {};
    }
    PcLine split{line.left(equals).trimmed().toUpper(), line.mid(equals + 1).trimmed().toUpper()};
    split.group = pc::GroupOfKey(split.key);
    return split;
}

// A typed value is checked against its key's table: a file keeps the rule "anything else -> 0",
// but a word mistyped on the command line is an error, not the group's first choice.
void CheckPcSend(const QStringList& lines, const Flags&) {
    // Tested first because RunPcSend presses a group once for each line and gathers the results in
    // one PrnCustomList, which has room for kCapacity entries.
    if (lines.size() > PrnCustomList::kCapacity) {
        throw UsageError{
            QStringLiteral("pc send takes at most %1 lines").arg(PrnCustomList::kCapacity)};
    }
    for (const QString& line : lines) {
        const PcLine split = SplitPcLine(line);
        // Covers both a line without "=" and a key that belongs to no group. From here on the
        // group is valid and may be used to look up the accepted values.
        if (split.group < 0) {
            throw UsageError{QStringLiteral("\"%1\" is not a printer customization line such as "
                                            "\"PCCodePage= PC437\"")
                                 .arg(line)};
        }
        if (!pc::NamesValue(split.group, split.value)) {
            // split.key is in upper case, so the key is cut from the line again to show it as
            // typed. The "=" is sure to be found, since a line without it was refused above. The
            // texts go in through one arg call, which replaces all places in a single pass, so a
            // "%2" typed in the line is not taken for a placeholder.
            throw UsageError{QStringLiteral("\"%1\": %2 takes %3")
                                 .arg(line, line.left(line.indexOf(QLatin1Char('='))).trimmed(),
                                      pc::AcceptedValues(split.group))};
        }
    }
}

// pc send LINE...: save lines of a customization ("PCCodePage= PC437"), each built into its
// group's command as the group's ">" builds it, and sent together as "Send" sends a list.
int RunPcSend(Context& c, const QStringList& lines) {
    AppState& state = c.session.state;
    PrnCustomForm form;
    PrnCustomList list(state);
    list.sendShown = true;  // composed first, sent as a whole
    PrnCustomOperations operations(c.session, form, list);
    for (const QString& line : lines) {
        const PcLine split = SplitPcLine(line);
        // The three calls have to keep this order for each line: the value goes into the state,
        // the form is refreshed from it, and only then is the group pressed to compose its
        // command. The state carries over from line to line, so a second line of the same group is
        // composed on top of what the first one set.
        pc::ApplyKey(split.key, split.value, state);
        operations.ShowPrnCustomValues();
        operations.PressGroup(split.group);
    }
    state.Interactive = false;
    // Run has already cleared this flag, but the groups have been pressed since then. Clearing it
    // again makes Status judge the sending and not something left over from composing.
    state.Cancelled = false;
    operations.Send();
    return Status(c);
}

void CheckSave(const QStringList& args, const Flags&) {
    if (args.first().isEmpty()) {
        throw UsageError{QStringLiteral("save takes the path of the customization file to write")};
    }
    // Known before the printer is read: a file that could not be written anyway.
    const QFileInfo target(args.first());
    // absolutePath is the folder part of the path, resolved against the current directory. A bare
    // "out.cvf" is therefore tested against the directory the program was started in.
    const QFileInfo folder(target.absolutePath());
    // Always throws, so each test below ends the check when it calls this. The second field of
    // UsageError is set to true here and for unreadable files in the font and image checks, while
    // wrongly formed arguments leave it out.
    const auto refuse = [&args](const char* reason) {
        throw UsageError{QStringLiteral("%1: %2").arg(args.first(), QLatin1String(reason)), true};
    };
    if (!folder.isDir()) {
        refuse("no such folder");
    }
    if (target.isDir()) {
        refuse("is a folder");
    }
    // A new file needs only a writable folder, an existing one has to be writable itself as well.
    // This is just an early test: writing can still fail later, and RunSave then reports the error
    // in its outcome.
    if (!folder.isWritable() || (target.exists() && !target.isWritable())) {
        refuse("permission denied");
    }
}

// save's document; `error` only for a file that could not be written.
QJsonObject SaveJson(const QString& file, const SaveOutcome& outcome) {
    QJsonObject object{{QStringLiteral("schema"), kJsonSchema},
                       {QStringLiteral("command"), QStringLiteral("save")},
                       {QStringLiteral("file"), file},
                       {QStringLiteral("written"), outcome.written},
                       {QStringLiteral("not_read"), QJsonArray::fromStringList(outcome.notRead)}};
    // The key is absent when there is no error. A script must not take its absence for success,
    // since a save stopped by a value not read has no error either; "written" tells that.
    if (!outcome.error.isEmpty()) {
        object.insert(QStringLiteral("error"), outcome.error);
    }
    return object;
}

// Builds the document RunSave would print from an outcome that no reading has filled, so its keys
// are the same when the printer was not reached.
QJsonObject UnreachedSave(const QStringList& args, const Flags&) {
    return SaveJson(args.first(), {});
}

// save FILE: the printer's memory switches and customized values into a customization file,
// as "Save as ..." writes them after "Get Switches" and "Receive"; nothing is written unless
// every one of them came back, so the file never holds a value the printer did not give.
int RunSave(Context& c, const QStringList& args) {
    const SaveOutcome outcome = SaveFromPrinter(c.session, args.first());
    if (c.flags.json) {
        PrintJson(c, SaveJson(args.first(), outcome));
    } else {
        for (const QString& key : outcome.notRead) {
            c.output.append(key + QStringLiteral(": ") + kMissing);
        }
        // There are three endings: the path written, nothing written because the reading fell
        // short, and nothing written because the file itself failed, which alone adds the path and
        // the error. The keys not read have been listed above, one "key: ?" line each.
        c.output.append(
            outcome.written ? QStringLiteral("written: ") + args.first()
            : outcome.error.isEmpty()
                ? QStringLiteral("nothing written")
                : QStringLiteral("nothing written: %1: %2").arg(args.first(), outcome.error));
    }
    if (outcome.written) {
        return kDone;
    }
    // Status is not used here, because it would give kDone for a file left unwritten while the
    // link held and no question was refused. Only a declined question on a working link is
    // kDeclined; a missing value or a failed write is kFailed.
    return !LinkFailed(c) && c.port.Declined() ? kDeclined : kFailed;
}

// The font has to be 0, 1 or 2, the numbers FontOption gives for A, B and C. There is no range
// test, so callers must keep out the -1 that stands for no font.
QString FontName(int font) {
    static const char* const kNames[] = {"Font-A (12 x 24)", "Font-B (9 x 17)", "Font-C (8 x 16)"};
    return QLatin1String(kNames[font]);
}

void CheckFontRegister(const QStringList& args, const Flags& flags) {
    // A file that holds glyphs of no font, or of another font than --font, is refused before
    // the printer is reached, saying which font it holds.
    if (flags.font >= 0 && cgh::LoadFontData(args.first(), flags.font)) {
        return;
    }
    // Reached when no font was given or when the file does not load as the given one. All three
    // fonts are then tried so that the message can name the right option. A file that loads only
    // as font 0, given with --font B, yields "FILE holds Font-A (12 x 24) data, not Font-B (9 x
    // 17): give --font A".
    QStringList held;
    QStringList letters;
    // Both lists grow together: held has the long names for the first half of the message, letters
    // has "A", "B" or "C" for the advice at its end. A file that loads as two fonts names both,
    // joined by "and" and by "or".
    for (int font = 0; font < 3; ++font) {
        if (cgh::LoadFontData(args.first(), font)) {
            held.append(FontName(font));
            letters.append(QChar(QLatin1Char('A').unicode() + font));
        }
    }
    if (held.isEmpty()) {
        throw UsageError{QStringLiteral("%1: not a readable font data file").arg(args.first()),
                         true};
    }
    throw UsageError{
        QStringLiteral("%1 holds %2 data%3: give --font %4")
            .arg(args.first(), held.join(QStringLiteral(" and ")),
                 flags.font >= 0 ? QStringLiteral(", not ") + FontName(flags.font) : QString(),
                 letters.join(QStringLiteral(" or "))),
        true};
}

// font register FILE --font X: the file read into the font as "Open Font Data ..." reads it
// (codes the file lacks blank), then "Register to Printer".
int RunFontRegister(Context& c, const QStringList& args) {
    AppState& state = c.session.state;
    UserFontEditor editor(state);
    // The font is selected before the file is read, so that the reading and the registration both
    // work on the font the command names.
    editor.SelectFont(c.flags.font);
    UserFontOperations operations(c.session, editor);
    // The file is loaded here only to count its codes for the closing message; ReadFontDataFile
    // then reads it again for the operations. CheckFontRegister has loaded it once before, but the
    // file may have changed or gone since, so a failure is still handled.
    const std::optional<QStringList> glyphs = cgh::LoadFontData(args.first(), c.flags.font);
    if (!glyphs || !operations.ReadFontDataFile(args.first())) {
        return kUsageError;
    }
    operations.RegisterFont();
    const int status = Status(c);
    // The line is added only after a full success, so no output says "registered" when the link
    // failed or a question was declined. The count is that of the file, not of the 128 codes
    // registered, which include the blank ones.
    if (status == kDone) {
        c.output.append(QStringLiteral("registered Font-%1: %2 of 128 codes from the file")
                            .arg(QChar(QLatin1Char('A').unicode() + c.flags.font))
                            .arg(glyphs->size()));
    }
    return status;
}

// The NV bit image files of nvbi register, read before the printer is reached: each must be
// an NV bit image file, and together they must pass Add's rule (at most 100, the total at most
// 220000 bytes before the last one).
void FillSelection(const QStringList& files, NvImageSelection& selection) {
    for (const QString& path : files) {
        const std::optional<NvbContent> content = ReadNvbFile(path);
        if (!content) {
            throw UsageError{path + QStringLiteral(": Data Error: This NVBI file is broken."),
                             true};
        }
        // The list text is a blank and the file name in upper case without its last extension:
        // "logo.v2.nvb" becomes " LOGO.V2".
        const QString text = QLatin1Char(' ') + QFileInfo(path).completeBaseName().toUpper();
        // Add refuses for one of two reasons, and the count tells them apart: a full selection
        // means too many images, anything else is reported as too much data. Both are thrown at
        // the first file that does not fit, and its path is named only in the second case.
        if (!selection.Add(text, path, content->DataSize(), true)) {
            throw UsageError{selection.Count() >= NvImageSelection::kCapacity
                                 ? QStringLiteral("nvbi register takes at most 100 images")
                                 : path + QStringLiteral(": Data Full: Data is full.")};
        }
    }
}

// The selection is thrown away again; what counts is that FillSelection throws for a bad file
// before any printing starts. RunNvbiRegister fills its own selection, because a check hands
// nothing on.
void CheckNvbiRegister(const QStringList& files, const Flags&) {
    NvImageSelection selection;
    FillSelection(files, selection);
}

// nvbi register FILE...: the images registered as the dialog's "Register to Printer" does,
// numbered 1, 2, ... in the order given, then printed once as the test print.
int RunNvbiRegister(Context& c, const QStringList& files) {
    NvImageSelection selection;
    FillSelection(files, selection);
    // What goes over the link, and how long that takes at its speed with the printer's waits.
    const qint64 bytes = 5 + 4 * selection.Count() + selection.Total() + 16 * selection.Count();
    // The speed is held in hundreds, so a COMBaud of 96 is 9600 baud.
    const double baud = c.session.state.COMBaud * 100.0;
    // Counts 10 bits for each byte, then 1.7 s for each image and 1.2 s once. Two images of 10000
    // bytes in total make 5 + 8 + 10000 + 32 = 10045 bytes; at 9600 baud that is about 10.5 s,
    // plus 3.4 s and 1.2 s, shown as "about 15 s".
    const double seconds = bytes * 10 / baud + 1.7 * selection.Count() + 1.2;
    // Written to stderr and flushed before Register starts, so the estimate can be read while the
    // sending goes on and does not mix with the result lines in c.output.
    std::fprintf(stderr, "%d image(s), %lld bytes of image data: about %.0f s at %.0f baud\n",
                 selection.Count(), static_cast<long long>(selection.Total()), seconds, baud);
    std::fflush(stderr);
    NvbiBusyState busy;
    NvImageOperations operations(c.session, selection, busy);
    const NvRegistration result = operations.Register();
    // The registration result decides the exit status here instead of Status, because it also
    // tells a data error from a failed link.
    switch (result) {
        case NvRegistration::Sent:
            c.output.append(QStringLiteral("registered: %1 image(s), %2 bytes")
                                .arg(selection.Count())
                                .arg(selection.Total()));
            return kDone;
        case NvRegistration::Declined:
            c.output.append(QStringLiteral("nothing sent"));
            // An unanswered model check can end as Declined too. LinkFailed sorts that case out,
            // so a script learns that the printer was not reached and not that --yes was missing.
            return LinkFailed(c) ? kFailed : kDeclined;
        case NvRegistration::DataError:
            c.output.append(QStringLiteral("nothing sent"));
            return kFailed;
        case NvRegistration::SendError:
            c.output.append(QStringLiteral("not registered: the link failed"));
            return kFailed;
    }
    // Reached only for a value outside the four cases above, which then counts as a failure.
    return kFailed;
}

void CheckNvbiPrint(const QStringList& args, const Flags&) {
    bool ok = false;
    const int k = args.first().toInt(&ok);
    // toInt clears ok for a text that is not a whole number, such as "1a". Of the numbers, 1 and
    // 255 are the last ones accepted; 0 and 256 are refused.
    if (!ok || k < 1 || k > 255) {
        throw UsageError{QStringLiteral("nvbi print takes an image number from 1 to 255")};
    }
}

// nvbi print K: NV bit image K printed under its caption, as the Etc. tab's "Print" does.
int RunNvbiPrint(Context& c, const QStringList& args) {
    // The conversion is not tested again, since CheckNvbiPrint has already accepted this same
    // text.
    PrintNvImage(c.session, args.first().toInt());
    return Status(c);
}

void CheckAssistItem(const QStringList& args, const Flags&) {
    if (assist::FindItem(args.first()) == nullptr) {
        QStringList names;
        // The names come from the item table itself, so a new item shows up in the message by
        // itself. The words text and charset are written by hand because they are commands of
        // their own; LocateCommand prefers their longer rows to "assist".
        for (const assist::Item& item : assist::Items()) {
            names.append(QLatin1String(item.cliName));
        }
        throw UsageError{QStringLiteral("assist takes text, charset or one of: ") +
                         names.join(QStringLiteral(", "))};
    }
}

// assist ITEM: one item of the window's "Print assist" menu.
int RunAssistItem(Context& c, const QStringList& args) {
    // FindItem returns a null pointer for an unknown name. The dereference relies on
    // CheckAssistItem having refused such a name first.
    const assist::Item& item = *assist::FindItem(args.first());
    // Tested here and not in the check, because a check sees only the arguments and the flags,
    // while the kind of link is in the session state. The command ends before any operation is
    // started.
    const bool parallelOnly =
        item.kind == assist::ItemKind::ResetSignal || item.kind == assist::ItemKind::DeviceName;
    if (parallelOnly && c.session.state.Interface != InterfaceKind::Parallel) {
        std::fprintf(stderr, "meridosa-cli: assist %s works on the parallel link only\n",
                     item.cliName);
        return kUsageError;
    }
    PrintAssistOperations operations(c.session);
    // Bytes and ResetSignal leave the switch and share the "sent" or "not sent" ending below. The
    // two kinds that bring something back print their own result and return from inside.
    switch (item.kind) {
        case assist::ItemKind::Bytes:
            operations.SendItemBytes(item);
            break;
        case assist::ItemKind::ResetSignal:
            operations.SendResetSignal();
            break;
        case assist::ItemKind::DeviceName: {
            const QString name = operations.GetDeviceName();
            // An empty name counts as a failure even when the link reported no error, so that an
            // empty line is never printed as a device ID.
            if (LinkFailed(c) || name.isEmpty()) {
                c.output.append(QStringLiteral("no device ID received"));
                return kFailed;
            }
            c.output.append(
                c.flags.json ? QString::fromUtf8(
                                   QJsonDocument(QJsonObject{{QStringLiteral("device_id"), name}})
                                       .toJson(QJsonDocument::Compact))
                             : name);
            return Status(c);
        }
        case assist::ItemKind::ReceiveData: {
            const QString received = operations.ReceiveData();
            if (LinkFailed(c)) {
                return kFailed;
            }
            QStringList pairs;
            // The received text holds two hexadecimal digits for each byte. "1b40" gives the pairs
            // 1B and 40, printed as "received 2 byte(s): 1B 40" and as "1B40" in JSON. The test on
            // i + 1 drops a single digit left at the end, so each pair is whole.
            for (qsizetype i = 0; i + 1 < received.size(); i += 2) {
                pairs.append(received.mid(i, 2).toUpper());
            }
            if (c.flags.json) {
                PrintJson(c, {{QStringLiteral("received"), pairs.join(QString())}});
            } else {
                c.output.append(
                    QStringLiteral("received %1 byte(s)").arg(pairs.size()) +
                    (pairs.isEmpty() ? QString() : QStringLiteral(": ") + pairs.join(u' ')));
            }
            // Receiving nothing is a success too: the output then says 0 bytes, and only a failed
            // link gives kFailed.
            return kDone;
        }
    }
    if (LinkFailed(c)) {
        c.output.append(QStringLiteral("not sent: the link failed"));
        return kFailed;
    }
    c.output.append(QStringLiteral("sent: ") + QLatin1String(item.cliName));
    return kDone;
}

// assist text TEXT: the Etc. tab's "Send".
int RunAssistText(Context& c, const QStringList& args) {
    const QString& text = args.first();
    // This command has no check in the table, so the text is tested here, before the operations
    // are built. The hex flag picks the rule: with it "1B4" is refused, since its digits do not
    // form pairs.
    if (!assist::TestDataSendable(text, c.flags.hex)) {
        std::fprintf(stderr, "meridosa-cli: %s\n",
                     c.flags.hex ? "--hex takes hexadecimal digits in pairs (1B40), no blanks"
                                 : "assist text takes a text that is not empty");
        return kUsageError;
    }
    // The flag is turned round, because the option says "no line feed" while the operation is told
    // whether to send one.
    PrintAssistOperations(c.session).SendTestData(text, c.flags.hex, !c.flags.noLineFeed,
                                                  c.flags.repeat);
    if (LinkFailed(c)) {
        c.output.append(QStringLiteral("not sent: the link failed"));
        return kFailed;
    }
    // This is the number of repeats asked for, not a count reported back by the sending. It can be
    // printed because a failed link has returned above.
    c.output.append(QStringLiteral("sent %1 time(s)").arg(c.flags.repeat));
    return kDone;
}

// assist charset: the Etc. tab's "Print Character Set".
int RunAssistCharset(Context& c, const QStringList&) {
    PrintAssistOperations(c.session).PrintCharacterSet();
    if (LinkFailed(c)) {
        c.output.append(QStringLiteral("not sent: the link failed"));
        return kFailed;
    }
    c.output.append(QStringLiteral("sent: characters 20h-FFh"));
    return kDone;
}

void CheckSerialNo(const QStringList& args, const Flags&) {
    if (!assist::SerialNoRegistrable(args.first())) {
        throw UsageError{QStringLiteral(
            "serial-no set takes 10 characters (spaces around them do not count), the first 10 "
            "single-byte printable characters (20h-7Eh)")};
    }
}

// serial-no set TEXT: the Etc. tab's serial number registration.
int RunSerialNo(Context& c, const QStringList& args) {
    const bool sent = PrintAssistOperations(c.session).RegisterSerialNo(args.first());
    if (sent) {
        // Shows the text SerialNoField makes of the argument and not the argument itself, as
        // spaces typed around the number do not count.
        c.output.append(QStringLiteral("registered: serial number \"%1\"")
                            .arg(assist::SerialNoField(args.first())));
        return kDone;
    }
    // A false result has two causes, a failed link or a registration that did not go ahead.
    // LinkFailed tells them apart for both the message and the exit status.
    c.output.append(LinkFailed(c) ? QStringLiteral("not registered: the link failed")
                                  : QStringLiteral("nothing sent"));
    return LinkFailed(c) ? kFailed : kDeclined;
}

// This wrapper and the four after it give the table a plain function for each command and do no
// more than choose the member to call.
int RunCvDefaults(Context& c, const QStringList&) {
    return RunCvRestore(c, &CustomizedValueOperations::RestoreCustomizedValues);
}

int RunCvSerialDefaults(Context& c, const QStringList&) {
    return RunCvRestore(c, &CustomizedValueOperations::RestoreSerialConditions);
}

int RunCvAllDefaults(Context& c, const QStringList&) {
    return RunCvRestore(c, &CustomizedValueOperations::RestoreAllSettings);
}

int RunPcRegisterInitial(Context& c, const QStringList&) {
    return RunPcRegistration(c, &PrnCustomOperations::RegisterInitial);
}

int RunPcReturnInitial(Context& c, const QStringList&) {
    return RunPcRegistration(c, &PrnCustomOperations::ReturnInitial);
}

}  // namespace

// The command table: each command once, with its --help text, the options only it takes and its
// handler; the commands on the printer's link with their operation too.
const std::vector<Command>& Commands() {
    // Built once at the first call and never changed afterwards, so the pointers LocateCommand
    // returns stay valid. Designated initializers must follow the field order of Command. A
    // negative argument count means one or more. A row without a run function is served by its
    // handler or ownOptions alone, and FindCommand does not accept it. Two rows may share their
    // words only if one of them sets given, as "inventory" does.
    static const std::vector<Command> kCommands{
        {.words = "info",
         .help = "the printer's identity: model, type and firmware IDs, firmware\n"
                 "version, serial number, character font, DIP switches",
         .handler = RunOnPrinter,
         .run = RunInfo,
         .unreached = UnreachedInfo},
        {.words = "memsw get",
         .help = "the four memory switches, bit 1 first (? a bit that is neither\n"
                 "0 nor 1; a switch not read is ? and null in JSON)",
         .handler = RunOnPrinter,
         .run = RunMemswGet},
        {.words = "memsw set",
         .usage = "memsw set S1 S2 S3 S4",
         .help = "writes the four memory switches (eight 0/1 each, bit 1 first)",
         .handler = RunOnPrinter,
         .arguments = 4,
         .check = CheckMemswSet,
         .run = RunMemswSet},
        {.words = "memsw defaults",
         .help = "the printer restores its shipment memory switches",
         .handler = RunOnPrinter,
         .run = RunMemswDefaults},
        {.words = "cv get",
         .help = "the customized values and serial conditions (a value not read\n"
                 "is ? and null in JSON)",
         .handler = RunOnPrinter,
         .run = RunCvGet},
        {.words = "cv register",
         .help = "writes the customized values and serial conditions of the\n"
                 "settings file (initial values without one)",
         .handler = RunOnPrinter,
         .run = RunCvRegister},
        {.words = "cv defaults",
         .help = "the printer restores its shipment customized values",
         .handler = RunOnPrinter,
         .run = RunCvDefaults},
        {.words = "cv serial-defaults",
         .help = "... its shipment serial conditions",
         .handler = RunOnPrinter,
         .run = RunCvSerialDefaults},
        {.words = "cv all-defaults",
         .help = "... all its shipment values",
         .handler = RunOnPrinter,
         .run = RunCvAllDefaults},
        {.words = "pc send",
         .usage = "pc send LINE...",
         .help = "sends printer customization lines of a customization file,\n"
                 "for example \"PCCodePage= Katakana\" \"PCAlignment= Center\"",
         .handler = RunOnPrinter,
         .arguments = -1,
         .check = CheckPcSend,
         .run = RunPcSend},
        {.words = "pc register-initial",
         .help = "the printer keeps its current settings as its power-on setting",
         .handler = RunOnPrinter,
         .run = RunPcRegisterInitial},
        {.words = "pc return-initial",
         .help = "the printer goes back to its default power-on setting",
         .handler = RunOnPrinter,
         .run = RunPcReturnInitial},
        {.words = "save",
         .usage = "save FILE",
         .help = "reads the memory switches and customized values into the\n"
                 "customization file FILE (nothing is written unless all of them\n"
                 "were read)",
         .handler = RunOnPrinter,
         .arguments = 1,
         .check = CheckSave,
         .run = RunSave,
         .unreached = UnreachedSave},
        {.words = "nvbi convert",
         .usage = "nvbi convert PICTURE OUT.nvb",
         .help = "turns a BMP, JPEG or ICO picture into an NV bit image file (at\n"
                 "most 576 x 400 dots, its top-left part); --preview OUT.png\n"
                 "also writes the dots as a picture, --dither shades by error\n"
                 "diffusion instead of the threshold",
         .options = {"preview", "dither"},
         .handler = RunNvbiConvert},
        {.words = "nvbi register",
         .usage = "nvbi register FILE.nvb...",
         .help = "registers the NV bit image files as images 1, 2, ... (at most\n"
                 "100) and prints them once; says the size and the expected time\n"
                 "first",
         .handler = RunOnPrinter,
         .arguments = -1,
         .check = CheckNvbiRegister,
         .run = RunNvbiRegister},
        {.words = "nvbi print",
         .usage = "nvbi print K",
         .help = "prints NV bit image K (1 to 255)",
         .handler = RunOnPrinter,
         .arguments = 1,
         .check = CheckNvbiPrint,
         .run = RunNvbiPrint},
        {.words = "apply",
         .usage = "apply FILE",
         .help = "writes the customization file FILE into each printer as the\n"
                 "window's auto registration does (its waits: half a minute or\n"
                 "more a printer, printers side by side); --device and --com\n"
                 "may be given several times and --devices-from lists more;\n"
                 "--verify reads the values back; a report per printer, one\n"
                 "JSON document with --json; --skip-compliant checks each\n"
                 "printer first and writes only those that differ or whose last\n"
                 "applied file (kept in ~/.local/share/meridosa/applied/ by\n"
                 "serial number) was another one",
         .options = {"verify", "skip-compliant", "no-record", "devices-from", "parallel"},
         .handler = RunReplay},
        {.words = "check",
         .usage = "check FILE",
         .help = "compares each printer with the customization file FILE, as\n"
                 "--verify reads it back, writing nothing: compliant, differs,\n"
                 "unreachable or not read; the same printer options and report\n"
                 "as apply (its power-on command list is listed as not\n"
                 "verifiable)",
         .options = {"no-record", "devices-from", "parallel"},
         .handler = RunReplay},
        {.words = "font register",
         .usage = "font register FILE --font X",
         .help = "reads the font data file FILE (.cgh) into font X as \"Open\n"
                 "Font Data ...\" does (codes the file lacks are blank) and\n"
                 "registers the font's 128 user-defined characters",
         .options = {"font"},
         .handler = RunOnPrinter,
         .arguments = 1,
         .check = CheckFontRegister,
         .run = RunFontRegister},
        {.words = "discover",
         .help = "the printers on the network that answer the LAN search: row,\n"
                 "name, wired and wireless IP, MAC address, mode, setting mode\n"
                 "flag, address conflict flag; --json for JSON",
         .handler = RunDiscover},
        {.words = "inventory",
         .help = "the LAN search and each printer found asked who it is:\n"
                 "address, MAC, name, model, serial number, firmware; --json",
         .handler = RunInventory},
        {.words = "usb",
         .help = "the USB devices that can lead to a printer (USB-serial\n"
                 "converters, USB printers): node, kind, USB ID, product,\n"
                 "serial and the ID --usb takes; --json for JSON",
         .handler = RunUsbList},
        {.words = "inventory",
         .usage = "inventory --usb [ID]",
         .help = "every USB device (or the one ID names) asked who is behind\n"
                 "it: node, product, model, serial number, firmware; --json",
         .given = "usb",
         .handler = RunUsbInventory},
        {.words = "font convert",
         .usage = "font convert IN OUT --font X [--preview OUT.png]",
         .help = "reads IN for font X and writes it to OUT as the window saves\n"
                 "font data (no printer); --preview draws the code grid",
         .options = {"font", "preview"},
         .handler = RunFontConvert},
        {.words = "queues",
         .help = "the system's print queues for --queue: name, (make and\n"
                 "model) and device URI, as the interface dialog shows them",
         .handler = RunQueues},
        {.words = "preview",
         .usage = "preview FILE.cvf --out OUT.png [--text FILE] [--nvb FILE.nvb ...]\n"
                  "          [--font-file FILE.cgh --font X]",
         .help = "prints a sample receipt with the customization on the\n"
                 "emulator in process and writes the paper (no printer; see\n"
                 "meridosa-cli preview --help)",
         .after =
             "\n"
             "--queue NAME sends every command as raw print jobs to that queue instead of a "
             "serial\n"
             "port, each command string one job starting with CR LF. The queue cannot answer:\n"
             "commands that read the printer (info, memsw get, cv get, save, --verify) fail with\n"
             "status 1, and the model check before writing cannot read the model either, so it\n"
             "asks whether to go on (--yes goes on; --no-model-check leaves the check out).\n"
             "\n"
             "The printer: on a serial port (--device, --com; COM1 by default), on a parallel\n"
             "port (--lpt, --parport), replies read over the IEEE 1284 reverse channel, on a USB\n"
             "device (--usb: a USB-serial converter with the serial options, or a USB printer),\n"
             "or on a print queue (--queue).\n"
             "\n",
         .ownOptions = RunPreview},
        {.words = "assist",
         .usage = "assist ITEM",
         .help = "an item of the window's Print assist menu: self-test,\n"
                 "memsw-print, hex-dump, feed, reset-printer, cut, buzzer,\n"
                 "drawer1, drawer2, receive (shows what the printer sent),\n"
                 "reset-signal and device-name (parallel link only)",
         .handler = RunOnPrinter,
         .arguments = 1,
         .check = CheckAssistItem,
         .run = RunAssistItem},
        {.words = "assist text",
         .usage = "assist text TEXT [--hex] [--no-lf] [--repeat N]",
         .help = "sends TEXT (or, with --hex, the bytes of its digit pairs) and\n"
                 "a line feed, N times, as the Etc. tab's Send does",
         .options = {"hex", "no-lf", "repeat"},
         .handler = RunOnPrinter,
         .arguments = 1,
         .run = RunAssistText},
        {.words = "assist charset",
         .help = "prints the characters 20h to FFh as a table",
         .handler = RunOnPrinter,
         .run = RunAssistCharset},
        {.words = "serial-no set",
         .usage = "serial-no set TEXT",
         .help = "registers the serial number (10 single-byte characters;\n"
                 "spaces around them do not count; --yes confirms)",
         .handler = RunOnPrinter,
         .arguments = 1,
         .check = CheckSerialNo,
         .run = RunSerialNo},
        {.words = "management set-code",
         .usage = "management set-code --level full|partial",
         .help = "asks twice on the terminal for an access code of management\n"
                 "mode and stores its yescrypt hash in meridosa-site.ini beside\n"
                 "the program (full: 7 letters, or 8 letters and digits;\n"
                 "partial: 9 letters); no printer",
         .options = {"level"},
         .handler = RunSetCode},
    };
    return kCommands;
}

// Makes a text fit for display by spelling out control characters, so that it cannot move the
// cursor or start an escape sequence. Covered are the codes below 20h, 7Fh and 80h to 9Fh, line
// feed and tab included. Backslashes in the text are left alone, so the result is for reading and
// cannot be turned back with certainty.
QString TerminalText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            // Two digits with a leading zero: ESC (1Bh) becomes "\x1b" and a line feed "\x0a".
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

const Command* LocateCommand(const QStringList& args,
                             const std::function<bool(const char* option)>& isSet) {
    // Goes through the whole table and does not stop at the first match, because a longer one may
    // follow. For "assist text hello" the row "assist" matches with one word, then "assist text"
    // with two and takes its place. A null pointer is returned when no row matches.
    const Command* found = nullptr;
    qsizetype foundWords = 0;
    for (const Command& command : Commands()) {
        const QStringList words = QString::fromLatin1(command.words).split(QLatin1Char(' '));
        // Arguments shorter than the command's words give a shorter list here and so never match.
        // The comparison is exact, upper and lower case included.
        if (args.mid(0, words.size()) != words) {
            continue;
        }
        // A row tied to an option is passed over unless isSet confirms that option. An empty isSet
        // confirms none, which leaves plain "inventory" as the only candidate of that name.
        if (command.given != nullptr && !(isSet && isSet(command.given))) {
            continue;
        }
        // The most words, and of two forms of one command the one its option chose.
        if (found == nullptr || words.size() > foundWords ||
            (words.size() == foundWords && command.given != nullptr)) {
            found = &command;
            foundWords = words.size();
        }
    }
    return found;
}

QStringList CheckedArguments(const Command& command, const QStringList& args, const Flags& flags) {
    // A command has one word more than it has blanks: "memsw set" has one blank, so two words are
    // cut off and the rest starts with S1. This takes for granted that args begins with the
    // command's words, as LocateCommand has made sure.
    const qsizetype words = QString::fromLatin1(command.words).count(QLatin1Char(' ')) + 1;
    const QStringList rest = args.mid(words);
    // True means the count is wrong. With a negative count only an empty rest is refused;
    // otherwise the number has to match exactly, so a command that takes none refuses "info x".
    if (command.arguments < 0 ? rest.isEmpty() : rest.size() != command.arguments) {
        throw UsageError{
            command.arguments < 0
                ? QStringLiteral("%1 takes one or more arguments").arg(QLatin1String(command.words))
                : QStringLiteral("%1 takes %2 argument(s)")
                      .arg(QLatin1String(command.words))
                      .arg(command.arguments)};
    }
    // Runs after the count was tested. The checks depend on this order, as several of them call
    // args.first() without looking whether there is one.
    if (command.check != nullptr) {
        command.check(rest, flags);
    }
    return rest;
}

std::pair<const Command*, QStringList> FindCommand(const QStringList& args, const Flags& flags) {
    const Command* command = LocateCommand(args);
    // A command that is in the table but has no run function, such as "discover", is unknown to
    // this function as well. A caller can therefore use the run pointer of the result without
    // testing it.
    if (command == nullptr || command->run == nullptr) {
        throw UsageError{QStringLiteral("unknown command \"%1\"").arg(args.join(QLatin1Char(' ')))};
    }
    return {command, CheckedArguments(*command, args, flags)};
}

int FontOption(const QString& value) {
    // The position in the list is the font number: "b" gives 1 and "C" gives 2. Any other text
    // gives -1, which CheckFontRegister treats as no font given.
    const qsizetype index =
        QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}.indexOf(
            value.toUpper());
    return static_cast<int>(index);
}

int ConvertFontData(const QString& in, const QString& out, int font, const QString& preview,
                    QStringList& output, QStringList& errors) {
    const std::optional<QStringList> glyphs = cgh::LoadFontData(in, font);
    if (!glyphs) {
        errors.append(QStringLiteral("%1: not a readable font data file").arg(in));
        return kUsageError;
    }
    // As the store holds them after a read: the codes the file lacks are blank.
    QStringList all = *glyphs;
    // The blanks go after the codes that were read, so those keep their places. With 95 codes in
    // the file, the entries from the 96th on are blank, and both the saved file and the preview
    // grid get a complete font.
    while (all.size() < kGlyphCount) {
        all.append(BlankGlyph(font));
    }
    const QString letter(QChar(QLatin1Char('A').unicode() + font));
    // Counts the codes of the file, not the filled-up list. The line is added before the writing,
    // so it stays in the output even when the save fails. The path is put in last, so a "%1"
    // inside it is not replaced.
    output.append(QStringLiteral("read %1 of 128 codes of Font-%2 from %3")
                      .arg(glyphs->size())
                      .arg(letter, in));
    if (!cgh::SaveFile(out, cgh::WriteFontData(all, font, QDateTime::currentDateTime()))) {
        errors.append(QStringLiteral("%1: Font data failed to save.").arg(out));
        return kFailed;
    }
    output.append(QStringLiteral("written: ") + out);
    if (!preview.isEmpty()) {
        // The font file is already in place by now. A preview that cannot be written gives
        // kFailed, but the converted file and its "written" line remain.
        if (!FontGridImage(all, font).save(preview, "PNG")) {
            errors.append(QStringLiteral("%1: the preview could not be written").arg(preview));
            return kFailed;
        }
        output.append(QStringLiteral("preview: ") + preview);
    }
    return kDone;
}

int ConvertToNvb(const QString& picturePath, const QString& outPath, const QString& previewPath,
                 bool dither, QString& message) {
    const QImage picture = LoadPicture(picturePath);
    if (picture.isNull()) {
        message = picturePath + QStringLiteral(": Read Error: Failed to load the bit image file.");
        return kUsageError;
    }
    // The surface made here is the source of the preview, of the file and of the size in the
    // message, so the three agree.
    const NvImageSurface surface =
        ConvertPicture(picture, dither ? NvConversion::Dither : NvConversion::Threshold);
    // The preview comes before the image file, so when it fails no image file is written. In the
    // other case, a failure of the image file, the preview is left behind.
    if (!previewPath.isEmpty()) {
        QByteArray png;
        // The PNG is first encoded into memory and only then handed to SaveNvbFile, so a picture
        // that cannot be encoded does not touch the preview path.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!surface.Image().save(&buffer, "PNG") || !SaveNvbFile(previewPath, png)) {
            message = previewPath + QStringLiteral(": cannot be written");
            return kUsageError;
        }
    }
    // A failed write returns kUsageError here, while ConvertFontData returns kFailed for the same
    // kind of trouble. Scripts that tell the two apart depend on this.
    if (!SaveNvbFile(outPath, WriteNvb(surface, QDateTime::currentDateTime()))) {
        message = outPath + QStringLiteral(": Write Error: Failed to store the bit image.");
        return kUsageError;
    }
    message = QStringLiteral("written: %1 (%2 x %3 dots, %4 bytes)")
                  .arg(outPath)
                  .arg(surface.Width())
                  .arg(surface.Height())
                  .arg(surface.DataSize());
    return kDone;
}

QStringList QueueListing(const std::vector<SystemPrinter>& printers, bool json) {
    // The JSON form is a single entry even without queues, {"queues":[]}. The plain form has one
    // line for each queue and returns an empty list when there is none.
    if (json) {
        QJsonArray queues;
        for (const SystemPrinter& printer : printers) {
            queues.append(QJsonObject{{QStringLiteral("name"), printer.DeviceName},
                                      {QStringLiteral("make_and_model"), printer.DriverName},
                                      {QStringLiteral("device_uri"), printer.Port}});
        }
        return {QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("queues"), queues}})
                                      .toJson(QJsonDocument::Compact))};
    }
    QStringList lines;
    for (const SystemPrinter& printer : printers) {
        lines.append(printer.DeviceName + QStringLiteral("  (") + printer.DriverName +
                     QStringLiteral(")  ") + printer.Port);
    }
    return lines;
}

int Run(const Command& command, const QStringList& arguments, Context& context) {
    // Clears what an earlier command on the same session may have left, or Status would report
    // this one as declined. Only Cancelled is reset here, not LinkError. The command must have a
    // run function and the arguments must have passed its check, both of which FindCommand
    // provides.
    context.session.state.Cancelled = false;
    return command.run(context, arguments);
}

}  // namespace cli
