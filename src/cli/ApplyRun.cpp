/*
 * Replays a customization file onto a printer, compares a printer with such a file, or saves a
 * printer's settings into one, and turns the outcome into text, JSON and an exit status. Applying
 * and checking both load the file through one set of tab objects; only the flags set in the
 * session's state beforehand decide whether the load also registers. That state is shared by each
 * step: it carries the link, cancel and model check flags and receives the values read back, so
 * what the file asked for is copied out before any reading starts. Names, statuses and JSON fields
 * come from tables that writing and reading share.
 */
#include "cli/ApplyRun.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <array>
#include <variant>

#include "cli/CliCommands.h"
#include "cli/CliUserPort.h"
#include "features/custom_values/CustomizedValueCodec.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "features/info/InfoProtocol.h"
#include "features/info/ModelCheck.h"
#include "features/memsw/MemorySwitchEditor.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "features/printer_custom/PrnCustomAccepted.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "session/Session.h"

namespace cli {

namespace {

using Outcome = AutoRegistrationReport::Outcome;

// Pairs a step's outcome with the word used for it in the text report and in JSON. NameOf searches
// by outcome and the JSON reader by name, so the names must stay distinct, and changing one makes
// reports written with the old word read back as failed.
struct OutcomeName {
    Outcome outcome;
    const char* name;
};

constexpr OutcomeName kOutcomeNames[] = {
    {Outcome::Done, "done"},
    {Outcome::Failed, "failed"},
    {Outcome::Refused, "refused"},
    {Outcome::Skipped, "skipped"},
};

// Ties a result to its name and its exit status in one row, so that the text report, the JSON and
// the process status cannot disagree. The name also has to be unique, because FromJson finds the
// result by it.
struct ResultEntry {
    ApplyResult result;
    const char* name;
    int status;
};

// The order matters in one place: EntryOf falls back to index 1, which has to remain the Stopped
// row. Rows may be appended freely, but one put before Stopped would change what that fallback
// means.
constexpr ResultEntry kResults[] = {
    {ApplyResult::Completed, "completed", kDone},
    {ApplyResult::Stopped, "stopped", kFailed},
    {ApplyResult::Differs, "differs", kFailed},
    {ApplyResult::Compliant, "compliant", kDone},
    {ApplyResult::Unreachable, "unreachable", kFailed},
    {ApplyResult::NotRead, "not read", kFailed},
    {ApplyResult::Unchanged, "unchanged", kDone},
    {ApplyResult::NotRecorded, "not recorded", kFailed},
};

QString NameOf(Outcome outcome) {
    for (const OutcomeName& entry : kOutcomeNames) {
        if (entry.outcome == outcome) {
            return QLatin1String(entry.name);
        }
    }
    return {};
}

const ResultEntry& EntryOf(ApplyResult result) {
    for (const ResultEntry& entry : kResults) {
        if (entry.result == result) {
            return entry;
        }
    }
    // A result without a row is treated as Stopped, so it gives a failing status and never passes
    // for a success.
    return kResults[1];
}

// Null for JSON null, which a report never turns into a text.
QString TextOf(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

// A text reply to identity query n (GS I n); null when none came back in its form.
QString ReadIdentityText(Session& session, quint8 n) {
    AppState& state = session.state;
    // Once the link has failed no further query is sent. In ReadIdentity a failure on query 67
    // therefore leaves the serial number null too, without another wait.
    if (state.LinkError) {
        return {};
    }
    session.SendRequest(info::IdentityRequest(n));
    session.WaitMs(100);
    state.ReplyTag = n;
    const bool whole = session.ReceiveDueReply(info::IdentityReplyFrame(n));
    if (state.LinkError || !whole || !info::IsTextReply(state.ReceiveBuffer)) {
        return {};
    }
    return info::ReplyText(state.ReceiveBuffer);
}

// Waits until the printer answers its model query again, as it does once its restart after
// the registration is over; false when it did not within `timeoutMs`.
bool AwaitAnswer(Session& session, int timeoutMs) {
    AppState& state = session.state;
    // The deadline is tested only after a query has gone unanswered, so at least one query is sent
    // even with a timeout of 0. Each unanswered round waits 100 ms and then 400 ms, which makes
    // about 30 queries in the default 15000 ms. A failed link ends the loop early with false.
    const qint64 end = session.clock.NowMs() + timeoutMs;
    state.ReplyTag = 0;
    session.ReceiveReply();
    while (!state.LinkError) {
        // Emptied before each query, so that bytes left by the receive above or by an earlier
        // round are not taken for the printer's answer.
        state.ReceiveBuffer.clear();
        session.SendCommand(info::IdentityRequest(1));
        session.WaitMs(100);
        state.ReplyTag = 1;
        session.ReceiveReply();
        if (!state.ReceiveBuffer.isEmpty()) {
            return true;
        }
        if (session.clock.NowMs() >= end) {
            return false;
        }
        session.WaitMs(400);
    }
    return false;
}

bool GroupRegistered(cv::Group group, const RegisterBoxes& boxes, bool management) {
    // The customized values step writes nothing at all unless one of the first two is ticked.
    if (!boxes.user && !boxes.serial) {
        return false;
    }
    switch (group) {
        case cv::Group::User:
            return boxes.user;
        case cv::Group::Serial:
            return boxes.serial;
        case cv::Group::Special:
            return boxes.special && management;
    }
    return false;
}

// A value as its list on the tab names it; the number where the list has no such item.
QString ValueText(std::size_t index, const AppState& state) {
    const cv::Value& value = cv::Values()[index];
    // The field is reached through the member pointer in the value's table entry, and its offset
    // turns the stored number into a list index. With an offset of 1, a field of 3 names item 2,
    // while a field of 0 gives index -1, for which value() returns an empty text, so the plain
    // number "0" is shown.
    const int field = state.*(value.field);
    const QString item = cv::ListItems(int(index)).value(field - value.offset).trimmed();
    return item.isEmpty() ? QString::number(field) : item;
}

// Whether the printer holds the same value for both states: what registering each sends.
bool SameWhenRegistered(const cv::Value& value, const AppState& a, const AppState& b) {
    // Serial values are compared by their text and the others by the bytes that registering would
    // send. Comparing the raw fields instead would report differences that writing the file again
    // could not remove.
    if (value.group == cv::Group::Serial) {
        return cv::SerialText(value.number, a) == cv::SerialText(value.number, b);
    }
    return cv::RegisterBytes(value.number, a) == cv::RegisterBytes(value.number, b);
}

// A fresh set of the window's three tabs and its File menu, as the window has them at start.
struct Tabs {
    explicit Tabs(Session& session)
        : memsw(session, editor),
          cv(session, cvLists),
          pcList(session.state),
          pc(session, form, pcList, &cvLists),
          files(session, memsw, cv, cvLists, pc, pcList) {}

    // Members are built in the order they are declared here, whatever the order of the initializer
    // list. The operations take the editor, lists and form declared before them, and files takes
    // nearly all of them, so each must stay below what it is given.
    MemorySwitchEditor editor;
    MemorySwitchOperations memsw;
    CustomizedValueLists cvLists;
    CustomizedValueOperations cv;
    PrnCustomForm form;
    PrnCustomList pcList;
    PrnCustomOperations pc;
    CustomizationFiles files;
};

bool EveryStepDone(const AutoRegistrationReport& run) {
    // A run without steps has registered nothing, so it does not count as done and is not read
    // back. With steps, Done and Skipped together pass, while a single Failed or Refused makes the
    // answer false.
    if (run.steps.empty()) {
        return false;
    }
    for (const AutoRegistrationReport::Step& step : run.steps) {
        if (step.outcome != Outcome::Done && step.outcome != Outcome::Skipped) {
            return false;
        }
    }
    return true;
}

// What the printer reads back as. A reply that came too late for its fixed wait on a busy
// machine (or a late answer to an earlier query in the way of the next one) leaves values unread:
// they are read once more before the printer is called unread or different.
std::vector<Difference> ReadBackPatiently(Session& session, const CliUserPort& port,
                                          const AppState& expected,
                                          const RegisterBoxes& registered) {
    const auto anyNotRead = [](const std::vector<Difference>& differences) {
        return std::any_of(differences.begin(), differences.end(),
                           [](const Difference& d) { return d.read.isNull(); });
    };
    std::vector<Difference> differences = ReadBack(session, expected, registered);
    // The second reading replaces the first as a whole, including values that had come back, so
    // the result describes one pass and not a mixture of two. It happens at most once, and not
    // after the link failed, when another round could only wait in vain.
    if (anyNotRead(differences) && !session.state.LinkError && !port.GaveUpLink()) {
        differences = ReadBack(session, expected, registered);
    }
    return differences;
}

}  // namespace

QJsonValue JsonText(const QString& text) {
    // The test is needed because a QJsonValue made from a null QString is an empty JSON string,
    // which would lose the difference between a text that was not read and one that is empty.
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

QStringList DeviceList(const QByteArray& text) {
    QStringList devices;
    for (const QByteArray& raw : text.split('\n')) {
        // Trimming also removes the carriage return of files with CRLF line ends. A "#" counts
        // only as the first character left: "  # spare" is dropped, but a "#" further along stays
        // part of the device name. Repeated devices are kept, in file order.
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            devices.append(line);
        }
    }
    return devices;
}

QString UnreadableFile(const QString& path) {
    // The same reading as the window's Open, so that a file it would refuse is refused here
    // before any printer is opened.
    const CustomizationFileBytes file = ReadCustomizationBytes(path, false);
    return file.Ok() ? QString() : QStringLiteral("%1: %2").arg(path, file.reason);
}

Identity ReadIdentity(Session& session, const CliUserPort& port) {
    AppState& state = session.state;
    // Cleared first, since ReadIdentityText sends nothing while the flag is set and an old failure
    // would make this printer look unreachable.
    state.LinkError = false;
    state.ReplyTag = 0;
    session.ReceiveReply();
    Identity identity;
    identity.modelName = ReadIdentityText(session, 67);
    identity.serialNumber = ReadIdentityText(session, 68);
    // Worked out before the flag is cleared below, because afterwards only this field still tells
    // of the failure. One answer of the two is enough to be reachable: with a serial number but no
    // model name the printer is not called unreachable, and the chain below reports the missing
    // name instead.
    identity.unreachable = state.LinkError || port.GaveUpLink() ||
                           (identity.modelName.isNull() && identity.serialNumber.isNull());
    state.LinkError = false;
    if (identity.unreachable) {
        identity.problem =
            QStringLiteral("no reply: the printer did not answer its identity queries");
    } else if (identity.modelName.trimmed().isEmpty()) {
        identity.problem = QStringLiteral("the printer's model name was not read");
    } else if (identity.serialNumber.trimmed().isEmpty()) {
        identity.problem = QStringLiteral("the printer answered no serial number");
    } else if (!info::IsSerialNumber(identity.serialNumber)) {
        identity.problem = QStringLiteral(
                               "the printer's serial number \"%1\" is not one (1 to 10 single-byte "
                               "characters)")
                               .arg(identity.serialNumber);
    }
    return identity;
}

PrinterReport ApplyToPrinter(Session& session, CliUserPort& port, const QString& file,
                             const QString& device, const ApplyOptions& options,
                             const Identity* known) {
    AppState& state = session.state;
    PrinterReport report;
    report.device = device;

    // Who the printer is, for the report only: the run's own model check decides whether it
    // is written.
    const Identity identity = known != nullptr ? *known : ReadIdentity(session, port);
    report.modelName = identity.modelName;
    report.serialNumber = identity.serialNumber;
    // ReadIdentity clears the flag itself, but with a known identity it is not called, and a
    // failure left from earlier would still be standing when the run begins.
    state.LinkError = false;

    Tabs tabs(session);
    CustomizationFiles& files = tabs.files;

    // Both flags must be set before LoadFile, which registers as part of loading when
    // AutoRegistration is on. The return to the initial state is chosen before it for the same
    // reason: when LoadFile comes back, the run is over and LastRun describes it.
    state.AutoRegistration = true;
    state.AutoRegistMessage = false;
    files.SetReturnToInitialFirst(options.returnToInitial);
    files.LoadFile(file, false);
    const AutoRegistrationReport& run = files.LastRun();
    report.steps = run.steps;
    report.droppedLines = run.droppedLines;
    for (const AutoRegistrationReport::Step& step : run.steps) {
        // A failed step counts as written because it may have sent part of its data before it
        // failed. Refused and skipped steps do not count, so a run made only of those leaves the
        // printer reported as not written.
        report.written =
            report.written || step.outcome == Outcome::Done || step.outcome == Outcome::Failed;
    }

    // Lines that did not fit do not keep the rest of the file from being checked.
    if (options.verify && EveryStepDone(run)) {
        // The state and the boxes are taken now because reading back puts the printer's values
        // into the same session state. Without the copy the printer would be compared with itself
        // and would match every time.
        const AppState expected = state;
        const RegisterBoxes registered = tabs.cvLists.Boxes();
        if (AwaitAnswer(session, options.answerAgainMs)) {
            report.differences = ReadBackPatiently(session, port, expected, registered);
            // Verified means that each value came back, not that it matched: a list holding only
            // values read as something else still gives true, and one null reading gives false.
            report.verified = std::none_of(report.differences.begin(), report.differences.end(),
                                           [](const Difference& d) { return d.read.isNull(); });
        } else {
            // A printer that stays silent is entered as a difference with a null reading. That
            // turns a completed run into Differs, while verified keeps its initial false.
            report.differences.push_back(
                {QStringLiteral("printer"), QStringLiteral("answers after the restart"), {}});
        }
    }

    report.messages = port.Messages();
    // An incomplete run is Stopped whatever the read back found. Completed needs both a completed
    // run and an empty list of differences, which is also what a run without verify has.
    if (run.completed) {
        report.result = report.differences.empty() ? ApplyResult::Completed : ApplyResult::Differs;
    } else {
        report.result = ApplyResult::Stopped;
    }
    // All steps can be done while the run is still not completed, so the read back may have set
    // the flag; it is withdrawn here so that a stopped run is not reported as verified.
    report.verified = report.verified && run.completed;
    return report;
}

QStringList PowerOnLines(const QByteArray& content) {
    QStringList lines;
    for (const QByteArray& raw : content.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The key is what stands before the first "=", so further ones belong to the value, and a
        // line starting with "=" is left out for want of a key. Upper case is used for the lookup
        // only; the line is returned as the file spells it, without its outer blanks.
        if (equals > 0 && pc::GroupOfKey(line.left(equals).trimmed().toUpper()) >= 0) {
            lines.append(line);
        }
    }
    return lines;
}

PrinterReport CheckPrinter(Session& session, CliUserPort& port, const QString& file,
                           const QString& device, const Identity* known) {
    AppState& state = session.state;
    PrinterReport report;
    report.device = device;
    // Read before the printer is asked anything, so that the report lists these lines even when
    // the check ends early as unreachable or not read.
    report.notVerifiable = PowerOnLines(ReadCustomizationBytes(file, false).content);
    // All returns of this method go through here, so that each report carries the port's messages
    // with the reason last. The report is captured by reference and returned as a copy, so fields
    // must be filled in before the call.
    const auto ended = [&report, &port](ApplyResult result, const QString& why) {
        report.messages = port.Messages();
        if (!why.isEmpty()) {
            report.messages.append(why);
        }
        report.result = result;
        return report;
    };

    const Identity identity = known != nullptr ? *known : ReadIdentity(session, port);
    report.modelName = identity.modelName;
    report.serialNumber = identity.serialNumber;
    if (identity.unreachable) {
        return ended(ApplyResult::Unreachable, identity.problem);
    }
    const bool modelCheck = state.ModelCheck;
    if (modelCheck) {
        CheckModelId(session);
        // The link is tested before the cancel flag, so that a printer that gave no reply is
        // reported as unreachable and not as another model.
        if (state.LinkError) {
            return ended(ApplyResult::Unreachable, QStringLiteral("no reply to the model query"));
        }
        if (state.Cancelled) {
            return ended(ApplyResult::NotRead,
                         QStringLiteral("not a VK-M260: nothing compared (--yes compares anyway)"));
        }
    }

    // The file as the window loads it, without registering: what apply would write. The
    // switches as the run sends them: the editor's reading of the file's text.
    Tabs tabs(session);
    // With AutoRegistration off, LoadFile only fills the tabs and the state, which is what keeps a
    // check from writing. It has to be set before the load, as an earlier apply on this session
    // leaves it on.
    state.AutoRegistration = false;
    state.AutoRegistMessage = false;
    tabs.files.LoadFile(file, false);
    if (state.Cancelled) {
        return ended(ApplyResult::NotRead, file + QStringLiteral(": cannot be read"));
    }
    AppState expected = state;
    expected.MemSW1 = tabs.editor.Written(0);
    expected.MemSW2 = tabs.editor.Written(1);
    expected.MemSW3 = tabs.editor.Written(2);
    expected.MemSW4 = tabs.editor.Written(3);
    const RegisterBoxes registered = tabs.cvLists.Boxes();
    state.ModelCheck = false;  // asked once above
    report.differences = ReadBackPatiently(session, port, expected, registered);
    // Put back before any of the returns below, so that no way out leaves the session with its
    // model check turned off.
    state.ModelCheck = modelCheck;
    // A failed link outranks whatever was read, because the values missing after it say nothing
    // about the printer's settings.
    if (state.LinkError || port.GaveUpLink()) {
        return ended(ApplyResult::Unreachable, QStringLiteral("the link failed while reading"));
    }
    // One value without a reply makes the whole check NotRead, even if others were read and
    // differ. The message names only the first such value, but the full list stays in the report.
    for (const Difference& difference : report.differences) {
        if (difference.read.isNull()) {
            return ended(ApplyResult::NotRead, difference.key + QStringLiteral(": no valid reply"));
        }
    }
    return ended(report.differences.empty() ? ApplyResult::Compliant : ApplyResult::Differs, {});
}

std::vector<Difference> ReadBack(Session& session, const AppState& expected,
                                 const RegisterBoxes& registered) {
    std::vector<Difference> differences;
    MemorySwitchEditor editor;
    MemorySwitchOperations memsw(session, editor);
    memsw.GetMemorySwitches();
    const std::array<QString, 4> switches{expected.MemSW1, expected.MemSW2, expected.MemSW3,
                                          expected.MemSW4};
    for (int s = 0; s < 4; ++s) {
        // Switches are taken as read in order, so the count tells which ones hold an answer. With
        // SwitchesRead() at 2, MemSW1 and MemSW2 come from the editor and MemSW3 and MemSW4 get a
        // null text, which stands for "not read" in the difference.
        const QString read = s < memsw.SwitchesRead() ? editor.Shown(s) : QString();
        if (read != switches[std::size_t(s)]) {
            differences.push_back(
                {QStringLiteral("MemSW") + QString::number(s + 1), switches[std::size_t(s)], read});
        }
    }

    // With neither box ticked no group can be registered, the service values included, so the
    // customized values are not even requested. The last argument has no effect on these two
    // groups.
    if (!GroupRegistered(cv::Group::User, registered, true) &&
        !GroupRegistered(cv::Group::Serial, registered, true)) {
        return differences;
    }
    CustomizedValueLists lists;
    CustomizedValueOperations cv(session, lists);
    // The printer's answers arrive in session.state, where the loop below compares them with
    // expected. The caller must therefore pass a separate copy as expected and not the session's
    // own state.
    cv.ReceiveCustomizedValues();
    const auto values = cv::Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!GroupRegistered(values[i].group, registered, session.state.ManagementMode)) {
            continue;
        }
        const QString key = QString::fromLatin1(values[i].key);
        if (!cv.ValueRead(i)) {
            // The null reading marks a value without an answer. Callers rely on it to read once
            // more and to tell NotRead from Differs, so it must not become an empty text.
            differences.push_back({key, ValueText(i, expected), {}});
        } else if (!SameWhenRegistered(values[i], expected, session.state)) {
            differences.push_back({key, ValueText(i, expected), ValueText(i, session.state)});
        }
    }
    return differences;
}

QString ResultName(ApplyResult result) {
    return QLatin1String(EntryOf(result).name);
}

int Status(const PrinterReport& report) {
    return EntryOf(report.result).status;
}

int Status(const std::vector<PrinterReport>& reports) {
    // One failure decides the status for all printers, wherever it stands in the list. An empty
    // list gives kDone.
    int status = kDone;
    for (const PrinterReport& report : reports) {
        const int one = Status(report);
        if (one == kFailed) {
            return kFailed;
        }
        if (one != kDone) {
            status = one;
        }
    }
    return status;
}

QStringList ReportLines(const PrinterReport& report) {
    // Only a null text becomes "?". A printer that answered with an empty name is shown with an
    // empty name, which keeps the two cases apart.
    const auto shown = [](const QString& text) {
        return text.isNull() ? QStringLiteral("?") : text;
    };
    QStringList lines{report.device + QStringLiteral(": model name ") + shown(report.modelName) +
                      QStringLiteral(", serial no. ") + shown(report.serialNumber)};
    for (const AutoRegistrationReport::Step& step : report.steps) {
        lines.append(QStringLiteral("  ") + step.caption + QStringLiteral(": ") +
                     NameOf(step.outcome));
    }
    if (report.droppedLines > 0) {
        lines.append(
            QStringLiteral("  %1 printer customization lines did not fit in the list of %2")
                .arg(report.droppedLines)
                .arg(PrnCustomList::kCapacity));
    }
    const auto differenceLines = [&lines](const std::vector<Difference>& differences) {
        for (const Difference& difference : differences) {
            lines.append(QStringLiteral("    ") + difference.key + QStringLiteral(": file ") +
                         difference.expected + QStringLiteral(", printer ") +
                         (difference.read.isNull() ? QStringLiteral("nothing (not read)")
                                                   : difference.read));
        }
    };
    if (!report.differencesBefore.empty()) {
        lines.append(QStringLiteral("  before the run: differs"));
        differenceLines(report.differencesBefore);
    }
    // The read back heading appears only when each value came back, but the differences below are
    // listed in either case. An unverified printer thus still shows which values were "nothing
    // (not read)".
    if (report.verified) {
        lines.append(report.differences.empty() ? QStringLiteral("  read back: as the file asked")
                                                : QStringLiteral("  read back: differs"));
    }
    differenceLines(report.differences);
    for (const QString& line : report.notVerifiable) {
        lines.append(QStringLiteral("  not verifiable: ") + line);
    }
    if (!report.writeReason.isNull()) {
        lines.append(QStringLiteral("  needs writing: ") + report.writeReason);
    }
    // Messages are printed only for a failing status, to keep the text of a good run short; the
    // JSON report holds them in both cases.
    if (Status(report) != kDone) {
        for (const QString& message : report.messages) {
            lines.append(QStringLiteral("  ") + message);
        }
    }
    lines.append(QStringLiteral("  result: ") + QLatin1String(EntryOf(report.result).name));
    if (report.written) {
        lines.append(QStringLiteral("  written"));
    } else if (report.result == ApplyResult::Unchanged) {
        lines.append(
            QStringLiteral("  unchanged: compliant, and the last file applied was this one"));
    }
    return lines;
}

namespace {

// Each kind of value a report holds, written as JSON and read back. A text that may be null
// (not read) is JSON null; any other text is a string however empty.
QJsonValue ToJson(const QString& text, bool nullable) {
    return nullable ? JsonText(text) : QJsonValue(text);
}
void FromJson(const QJsonValue& json, QString& text, bool nullable) {
    // A value that is not a string becomes null for a nullable text, so "not read" survives the
    // way through JSON and ReportLines can still show "?".
    text = nullable ? TextOf(json) : json.toString();
}

// The second parameter is unused here and in most of the overloads below. It is there so that
// ReportJson and ReportFromJson can make the same call for each field type.
QJsonValue ToJson(int number, bool) {
    return number;
}
void FromJson(const QJsonValue& json, int& number, bool) {
    number = json.toInt();
}

QJsonValue ToJson(bool flag, bool) {
    return flag;
}
void FromJson(const QJsonValue& json, bool& flag, bool) {
    flag = json.toBool();
}

QJsonValue ToJson(const QStringList& lines, bool) {
    return QJsonArray::fromStringList(lines);
}
void FromJson(const QJsonValue& json, QStringList& lines, bool) {
    lines.clear();
    for (const QJsonValue& line : json.toArray()) {
        lines.append(line.toString());
    }
}

QJsonValue ToJson(const std::vector<Difference>& list, bool) {
    QJsonArray differences;
    for (const Difference& difference : list) {
        // Only the reading may be JSON null; the key and the expected value are plain strings.
        // FromJson below restores that null, so a report from another process still tells an
        // unread value from a different one.
        differences.append(QJsonObject{{QStringLiteral("key"), difference.key},
                                       {QStringLiteral("expected"), difference.expected},
                                       {QStringLiteral("read"), JsonText(difference.read)}});
    }
    return differences;
}
void FromJson(const QJsonValue& json, std::vector<Difference>& differences, bool) {
    differences.clear();
    for (const QJsonValue& value : json.toArray()) {
        const QJsonObject difference = value.toObject();
        differences.push_back({difference.value(QStringLiteral("key")).toString(),
                               difference.value(QStringLiteral("expected")).toString(),
                               TextOf(difference.value(QStringLiteral("read")))});
    }
}

QJsonValue ToJson(const std::vector<AutoRegistrationReport::Step>& list, bool) {
    QJsonArray steps;
    for (const AutoRegistrationReport::Step& step : list) {
        steps.append(QJsonObject{{QStringLiteral("step"), step.caption},
                                 {QStringLiteral("outcome"), NameOf(step.outcome)}});
    }
    return steps;
}
void FromJson(const QJsonValue& json, std::vector<AutoRegistrationReport::Step>& steps, bool) {
    steps.clear();
    for (const QJsonValue& value : json.toArray()) {
        const QJsonObject step = value.toObject();
        const QString name = step.value(QStringLiteral("outcome")).toString();
        // An outcome name that is missing or not in the table is read as Failed, so a damaged
        // report cannot show a step as done.
        Outcome outcome = Outcome::Failed;
        for (const OutcomeName& entry : kOutcomeNames) {
            if (name == QLatin1String(entry.name)) {
                outcome = entry.outcome;
            }
        }
        steps.push_back({step.value(QStringLiteral("step")).toString(), outcome});
    }
}

QJsonValue ToJson(ApplyResult result, bool) {
    return QLatin1String(EntryOf(result).name);
}
void FromJson(const QJsonValue& json, ApplyResult& result, bool) {
    // A report of unknown result is no success.
    const QString name = json.toString();
    result = ApplyResult::Stopped;
    for (const ResultEntry& entry : kResults) {
        if (name == QLatin1String(entry.name)) {
            result = entry.result;
        }
    }
}

QJsonValue ToJson(const std::optional<LastApplied>& last, bool) {
    if (!last) {
        // The empty braces make a JSON null, which FromJson turns back into no record, since it
        // accepts nothing but an object.
        return {};
    }
    return QJsonObject{
        {QStringLiteral("file"), last->file},
        {QStringLiteral("sha256"), QString::fromLatin1(last->sha256)},
        {QStringLiteral("result"), last->result},
        {QStringLiteral("command_list"), QJsonArray::fromStringList(last->commandList)}};
}
void FromJson(const QJsonValue& json, std::optional<LastApplied>& last, bool) {
    last.reset();
    if (!json.isObject()) {
        return;
    }
    const QJsonObject object = json.toObject();
    // The braces fill LastApplied by position, so its fields and these values must keep the same
    // order. The list of lines is left empty here and read by the QStringList overload afterwards.
    last = LastApplied{object.value(QStringLiteral("file")).toString(),
                       object.value(QStringLiteral("sha256")).toString().toLatin1(),
                       object.value(QStringLiteral("result")).toString(),
                       {}};
    FromJson(object.value(QStringLiteral("command_list")), last->commandList, false);
}

// One field of a printer's report in its JSON: the key and the report's member; `nullable`
// for a text that is null when it was not read.
struct ReportField {
    const char* key;
    // Each type in this variant needs its own pair of ToJson and FromJson overloads, because
    // std::visit compiles the call for all of them. A new report field of a type already here
    // needs only a row in the table below.
    std::variant<QString PrinterReport::*, int PrinterReport::*, bool PrinterReport::*,
                 QStringList PrinterReport::*, std::vector<Difference> PrinterReport::*,
                 std::vector<AutoRegistrationReport::Step> PrinterReport::*,
                 ApplyResult PrinterReport::*, std::optional<LastApplied> PrinterReport::*>
        member;
    bool nullable = false;
};

// The report's JSON, field by field: what ReportJson writes and ReportFromJson reads back.
const ReportField kReportFields[] = {
    {"device", &PrinterReport::device},
    {"model_name", &PrinterReport::modelName, true},
    {"serial_no", &PrinterReport::serialNumber, true},
    {"steps", &PrinterReport::steps},
    {"dropped_lines", &PrinterReport::droppedLines},
    {"verified", &PrinterReport::verified},
    {"differences", &PrinterReport::differences},
    {"messages", &PrinterReport::messages},
    {"result", &PrinterReport::result},
    {"written", &PrinterReport::written},
    {"differences_before", &PrinterReport::differencesBefore},
    {"not_verifiable", &PrinterReport::notVerifiable},
    {"write_reason", &PrinterReport::writeReason, true},
    {"last_applied", &PrinterReport::lastApplied},
};

}  // namespace

QJsonObject ReportJson(const PrinterReport& report) {
    QJsonObject json;
    for (const ReportField& field : kReportFields) {
        json.insert(QLatin1String(field.key),
                    std::visit([&](auto member) { return ToJson(report.*member, field.nullable); },
                               field.member));
    }
    return json;
}

PrinterReport ReportFromJson(const QJsonObject& json) {
    PrinterReport report;
    for (const ReportField& field : kReportFields) {
        // A missing key gives an undefined value, which each FromJson turns into its empty form.
        // An empty object therefore reads as a report with null names, no steps, written false and
        // result Stopped, whose status is a failure.
        const QJsonValue value = json.value(QLatin1String(field.key));
        std::visit([&](auto member) { FromJson(value, report.*member, field.nullable); },
                   field.member);
    }
    return report;
}

QJsonObject ReplayJson(const QString& file, const std::vector<PrinterReport>& reports,
                       const QString& command) {
    QJsonArray printers;
    for (const PrinterReport& report : reports) {
        printers.append(ReportJson(report));
    }
    // The status is worked out from the same reports as the array beside it, so a reader need not
    // know which results count as failures. Without reports the array is empty and the status is
    // kDone.
    return {{QStringLiteral("schema"), kJsonSchema},
            {QStringLiteral("command"), command},
            {QStringLiteral("file"), file},
            {QStringLiteral("printers"), printers},
            {QStringLiteral("status"), Status(reports)}};
}

SaveOutcome SaveFromPrinter(Session& session, const QString& file) {
    AppState& state = session.state;
    SaveOutcome outcome;
    Tabs tabs(session);
    MemorySwitchEditor& editor = tabs.editor;
    MemorySwitchOperations& memsw = tabs.memsw;
    CustomizedValueOperations& cv = tabs.cv;

    memsw.GetMemorySwitches();
    std::array<QString, 4> switches;
    for (int s = 0; s < 4; ++s) {
        switches[std::size_t(s)] = s < memsw.SwitchesRead() ? editor.Shown(s) : QString();
        // A switch text that contains "?" counts as not read, just like a switch without a reply,
        // so that no partly known switch gets into the file.
        if (switches[std::size_t(s)].isNull() ||
            switches[std::size_t(s)].contains(QLatin1Char('?'))) {
            outcome.notRead.append(QStringLiteral("MemSW") + QString::number(s + 1));
        }
    }
    if (state.LinkError) {
        return outcome;
    }
    cv.ShowCustomizedValues();
    cv.ReceiveCustomizedValues();
    const auto values = cv::Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The file keeps the service values only in management mode.
        if (values[i].group == cv::Group::Special && !state.ManagementMode) {
            continue;
        }
        if (!cv.ValueRead(i)) {
            outcome.notRead.append(QString::fromLatin1(values[i].key));
        }
    }
    // Everything up to here only reads. Returning now leaves the file untouched and written false,
    // with notRead naming what is missing if the link or a cancel was not the only cause.
    if (state.LinkError || state.Cancelled || !outcome.notRead.isEmpty()) {
        return outcome;
    }

    // The switches go from the editor into the state only after all checks have passed, and before
    // the write, which takes the path and the settings from the state and not from arguments.
    state.MemSW1 = switches[0];
    state.MemSW2 = switches[1];
    state.MemSW3 = switches[2];
    state.MemSW4 = switches[3];
    CustomizationFiles& files = tabs.files;
    state.CurrentFile = file;
    // Set beforehand so that only a write that clears the flag counts as written; if the writer
    // returns early without touching it, the outcome is still "not written".
    state.Cancelled = true;
    files.WriteCustomizationFile();
    outcome.written = !state.Cancelled;
    outcome.error = files.WriteFailure();
    return outcome;
}

}  // namespace cli
