/*
 * Saves and loads customization files, keeps the list of recent ones and can register a loaded
 * file in the printer. Saving gathers what the tabs show into the shared state and writes it to
 * CurrentFile. Loading checks the bytes, resets the tabs and the command list, reads the file into
 * them, updates the history and, with AutoRegistration on, runs the registration steps. Results
 * travel through flags in that state: Cancelled is set before a save or load and cleared on
 * success, and LinkError stops a registration run.
 */
#include "features/files/CustomizationFiles.h"

#include <QSaveFile>
#include <functional>

#include "core/RegularFile.h"
#include "core/StartupValues.h"
#include "features/custom_values/CustomizedValueLists.h"
#include "features/custom_values/CustomizedValueOperations.h"
#include "features/files/Registration.h"
#include "features/memsw/MemorySwitchOperations.h"
#include "features/printer_custom/PrnCustomList.h"
#include "features/printer_custom/PrnCustomOperations.h"
#include "formats/CustomizationFile.h"
#include "session/Session.h"

namespace {

const QString kFilter = QStringLiteral("Custom value File (*.cvf)|*.cvf");

// A customization file is a few hundred bytes; anything near this size is not one, and is
// refused before it is read into memory.
constexpr qint64 kLargestFile = 16 * 1024 * 1024;

}  // namespace

CustomizationFileBytes ReadCustomizationBytes(const QString& path, bool japanese) {
    RegularFileRead file = ReadRegularFile(path, kLargestFile);
    if (!file.Ok()) {
        return {{}, file.Reason(japanese)};
    }
    if (!cvf::IsCustomization(file.content)) {
        return {{},
                file.content.isEmpty()
                    ? (japanese ? QStringLiteral("ファイルが空です。")
                                : QStringLiteral("the file is empty"))
                    : (japanese ? QStringLiteral("カスタマイズ値のファイルではありません。")
                                : QStringLiteral("no line of it is a customization setting"))};
    }
    return {std::move(file.content), {}};
}

CustomizationFiles::CustomizationFiles(Session& session, MemorySwitchOperations& memsw,
                                       CustomizedValueOperations& cv, CustomizedValueLists& cvLists,
                                       PrnCustomOperations& pc, PrnCustomList& pcList)
    : m_session(session),
      m_memsw(memsw),
      m_cv(cv),
      m_cvLists(cvLists),
      m_pc(pc),
      m_pcList(pcList) {}

// ---- Writing ------------------------------------------------------------------------------

void CustomizationFiles::WriteCustomizationFile() {
    // The caller must set Cancelled to true first. This method only clears it, after a full write
    // and commit, and takes a flag that is still set as failure, so an error would go unreported
    // if it came in false.
    Session& s = m_session;
    AppState& state = s.state;
    // What the tabs show is what is saved, also where it was read from the printer and not
    // yet written into it.
    m_memsw.TakeShownSwitches();
    m_cv.TakeShownValues();
    std::vector<QString> saveLines;
    // A file of 12 lines loaded with AutoRegistration off leaves the list empty, yet saving it
    // unchanged writes all 12 from m_loadedLines. Once the list's revision differs, only the
    // entries in it are saved.
    if (m_loadedLinesKept && m_pcList.Revision() == m_loadedListRevision) {
        saveLines = m_loadedLines;
    } else {
        for (int i = 0; i < m_pcList.Count(); ++i) {
            saveLines.push_back(m_pcList.SaveLine(i));
        }
    }
    // Written beside the old file and put in its place only once it is whole, so a failed
    // save leaves the old file as it was.
    QSaveFile file(state.CurrentFile);
    // Unbuffered: a buffered write that fails when the buffer is flushed is not reported,
    // and commit() would put a short file in place of the good one.
    m_writeFailure.clear();
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QByteArray content =
            cvf::WriteCustomization(state, saveLines, QDateTime::currentDateTime());
        if (file.write(content) == content.size() && file.commit()) {
            state.Cancelled = false;
        }
    }
    if (state.Cancelled) {
        // A short write need not set an error, so it gets a text of its own and m_writeFailure is
        // not left without a reason.
        m_writeFailure = file.error() == QFileDevice::NoError
                             ? QStringLiteral("could not be written")
                             : file.errorString();
    }
    s.WaitMs(1000);
    if (state.Cancelled) {
        s.ui.ShowMessage(
            {s.Text("ファイルへの書き込みに失敗しました。", "Saving of customized value failed.") +
                 QStringLiteral("\r\n") + state.CurrentFile + QStringLiteral(": ") + m_writeFailure,
             QStringLiteral("Failed to Save"), MsgIcon::Information, MsgButtons::Ok,
             MsgAnswer::Ok});
    }
}

void CustomizationFiles::SaveAs() {
    Session& s = m_session;
    AppState& state = s.state;
    const QString path = s.ChooseFile(
        {true, QStringLiteral("Save the Customized value"), kFilter, state.AppPath, QString(),
         FileDialogFlag::OverwritePrompt | FileDialogFlag::CreatePrompt |
             FileDialogFlag::PathMustExist});
    if (path.isEmpty()) {
        return;
    }
    state.CurrentFile = path;
    s.SetBusyPointer(true);
    state.Cancelled = true;
    WriteCustomizationFile();
    if (!state.Cancelled) {
        UpdateFileHistory();
        m_saveEnabled = true;
        // UpdateFileHistory has already sent MenuChanged, but while m_saveEnabled could still be
        // false, so it is sent again.
        Q_EMIT MenuChanged();
    }
    s.SetBusyPointer(false);
}

void CustomizationFiles::Save() {
    Session& s = m_session;
    AppState& state = s.state;
    const MsgAnswer answer = s.ui.ShowMessage(
        {s.Text("設定内容を以下のファイルに上書きします。",
                "Overwriting the following file with the customized value.") +
             QStringLiteral("\r\n     ") + state.CurrentFile,
         QStringLiteral("OverWrite"), MsgIcon::None, MsgButtons::YesNo, MsgAnswer::No});
    if (answer != MsgAnswer::Yes) {
        return;
    }
    s.SetBusyPointer(true);
    state.Cancelled = true;
    WriteCustomizationFile();
    if (!state.Cancelled) {
        UpdateFileHistory();
    }
    s.SetBusyPointer(false);
}

// ---- Reading ------------------------------------------------------------------------------

void CustomizationFiles::ReadCustomizationFile(const QByteArray& content) {
    // Expects content that ReadCustomizationBytes has accepted and tabs that have been reset. The
    // callback runs for a printer customization line while reading is still under way: it keeps
    // the text and, with AutoRegistration on, has m_pc make a list entry from the values just
    // read.
    Session& s = m_session;
    AppState& state = s.state;
    m_droppedLines = 0;
    m_loadedLines.clear();
    RegisterBoxes boxes = m_cvLists.Boxes();
    bool listFullShown = false;
    cvf::ReadCustomization(content, state, boxes, [&](int n, const cvf::SettingLine& line) {
        // Kept ahead of both early returns, so a later save also writes the lines that never
        // entered the list.
        m_loadedLines.push_back(line.text);
        if (!state.AutoRegistration) {
            return;
        }
        // One message for a load, however many lines do not fit.
        if (m_pcList.Count() >= PrnCustomList::kCapacity) {
            ++m_droppedLines;
            if (!listFullShown) {
                listFullShown = true;
                s.Information(
                    QStringLiteral("LIST Full"),
                    s.Text("カスタマイズデータリストがいっぱいです。", "PC Setting list is full."));
            }
            return;
        }
        // The group's controls show the line's value before its ">" builds the entry.
        m_pc.ShowPrnCustomValues();
        m_pc.PressGroup(n);
    });
    m_cvLists.SetBoxes(boxes);
    state.Cancelled = false;
    s.WaitMs(1000);
    m_memsw.ShowMemorySwitches();
    m_cv.ShowCustomizedValues();
    m_pc.ShowPrnCustomValues();
}

// m_readFailure must be set first. Cancelled is left set, which tells the caller of LoadFile that
// nothing was loaded.
void CustomizationFiles::RefuseFile(const QString& path) {
    Session& s = m_session;
    s.WaitMs(1000);
    s.ui.ShowMessage({s.Text("ファイルの読み込みに失敗しました。",
                             "Reading of the file for the Customization value failed.") +
                          QStringLiteral("\r\n") + path + QStringLiteral(": ") + m_readFailure,
                      QStringLiteral("Failed to Read"), MsgIcon::Information, MsgButtons::Ok,
                      MsgAnswer::Ok});
}

void CustomizationFiles::Open() {
    Session& s = m_session;
    AppState& state = s.state;
    const QString path = s.ChooseFile(
        {false, QStringLiteral("Read the File for Customized value"), kFilter, state.AppPath,
         QString(), FileDialogFlag::FileMustExist | FileDialogFlag::PathMustExist});
    if (path.isEmpty()) {
        return;
    }
    LoadFile(path, false);
}

void CustomizationFiles::OpenHistory(int index) {
    AppState& state = m_session.state;
    // HistoryCount, not the array's size, is the limit, so an unused slot cannot be opened as an
    // empty path.
    if (index < 0 || index >= state.HistoryCount) {
        return;
    }
    LoadFile(state.HistoryFiles[static_cast<std::size_t>(index)], true);
}

void CustomizationFiles::LoadFile(const QString& path, bool history) {
    Session& s = m_session;
    AppState& state = s.state;
    s.SetBusyPointer(true);
    state.Cancelled = true;
    m_lastRun = {};
    // A file that is no customization file changes nothing: not the tabs, not the list, and
    // not the file that "Save" writes into.
    const CustomizationFileBytes file = ReadCustomizationBytes(path, state.Language);
    m_readFailure = file.reason;
    if (!file.Ok()) {
        RefuseFile(path);
        s.SetBusyPointer(false);
        return;
    }
    // path may refer to an element of HistoryFiles, which UpdateFileHistory moves about, so the
    // name is copied here and path is not used after this.
    state.CurrentFile = path;
    // No confirmations from here on: the list's "Clear" and the registering steps ask nothing.
    state.Interactive = false;

    // Everything a file can set goes back to where reading starts.
    m_memsw.InitMemorySwitches();
    m_cv.InitCustomizedValues();
    m_pc.InitialView();
    m_pcList.clearShown = true;
    m_pc.Clear();
    // The list only carries the file's lines: its ">" builds entries without sending them.
    m_pcList.sendShown = true;
    m_pcList.Publish();

    // Reading must follow the resets, which would wipe what it stores, and come before
    // registration, which sends the list it builds.
    ReadCustomizationFile(file.content);
    UpdateFileHistory();
    if (state.AutoRegistration) {
        m_lastRun = RunAutoRegistration();
    }

    const bool management = state.ManagementMode;
    // The list is emptied only after registration has used it. A file opened by the dialog keeps
    // its entries in the list when editShown is on; one opened from the history does not.
    if (history || !m_pcList.editShown) {
        m_pc.Clear();
    }
    // The test depends on how the file was opened: ManagementMode decides for a history item,
    // editShown for the dialog. A history item in management mode thus has its list emptied but
    // leaves both flags as they are.
    if (history ? !management : !m_pcList.editShown) {
        m_pcList.sendShown = false;
        m_pcList.clearShown = false;
    }
    m_pcList.Publish();
    // From here on the file's own lines stand for the list until it changes.
    m_loadedLinesKept = true;
    // Taken after the last Clear() and Publish(), so the load's own changes do not count. Taken
    // earlier, the next save could find a different revision and write the emptied list in place
    // of the file's lines.
    m_loadedListRevision = m_pcList.Revision();
    state.Interactive = true;
    s.SetBusyPointer(false);
}

// ---- History ------------------------------------------------------------------------------

void CustomizationFiles::UpdateFileHistory() {
    // Moves CurrentFile to the front without repeating it. With A, B, C stored and C opened, found
    // is 2; the loop moves B to slot 2 and A to slot 1, then C goes to slot 0, giving C, A, B. A
    // file not yet listed moves the entries down by one instead.
    AppState& state = m_session.state;
    auto& files = state.HistoryFiles;
    if (state.HistoryCount == 0) {
        files[0] = state.CurrentFile;
        state.HistoryCount = 1;
    } else {
        int found = -1;
        for (int i = 0; i < state.HistoryCount; ++i) {
            // Compared as the file system names files: A.cvf and a.cvf are two files.
            if (files[static_cast<std::size_t>(i)] == state.CurrentFile) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            if (state.HistoryCount == kHistoryCapacity) {
                // Lowering the count first keeps the shift inside the array. At a capacity of ten
                // it starts at slot 9, overwriting the oldest entry, and the count returns to ten
                // below.
                state.HistoryCount = kHistoryCapacity - 1;  // the oldest drops out
            }
            for (int i = state.HistoryCount; i > 0; --i) {
                files[static_cast<std::size_t>(i)] = files[static_cast<std::size_t>(i - 1)];
            }
            files[0] = state.CurrentFile;
            ++state.HistoryCount;
        } else if (found > 0) {
            // A copy is needed because the shift overwrites this slot first.
            const QString path = files[static_cast<std::size_t>(found)];
            for (int i = found; i > 0; --i) {
                files[static_cast<std::size_t>(i)] = files[static_cast<std::size_t>(i - 1)];
            }
            files[0] = path;
        }
    }
    ShowHistoryCaptions(true);
}

void CustomizationFiles::ShowStartupHistory() {
    ShowHistoryCaptions(false);
}

void CustomizationFiles::ShowHistoryCaptions(bool lowerCase) {
    const AppState& state = m_session.state;
    // Slots past HistoryCount get an empty caption, so a cleared history leaves no old name in the
    // menu.
    for (int i = 0; i < kHistoryCapacity; ++i) {
        m_captions[static_cast<std::size_t>(i)] =
            i < state.HistoryCount
                ? HistoryCaption(i, state.HistoryFiles[static_cast<std::size_t>(i)], lowerCase)
                : QString();
    }
    Q_EMIT MenuChanged();
}

void CustomizationFiles::ClearHistory() {
    AppState& state = m_session.state;
    state.HistoryFiles = {};
    state.HistoryCount = 0;
    ShowHistoryCaptions(false);
}

// ---- Auto registration --------------------------------------------------------------------

AutoRegistrationReport CustomizationFiles::RunAutoRegistration() {
    using Outcome = AutoRegistrationReport::Outcome;
    // Runs the steps in a fixed order and records their outcomes in the report. Once the progress
    // window is up there is no early return: a failure only skips the remaining steps, so the main
    // window is enabled again at the end.
    Session& s = m_session;
    AppState& state = s.state;
    AutoRegistrationReport report;
    report.droppedLines = m_droppedLines;

    // A declined run returns before the main window is disabled, so there is nothing to undo. With
    // AutoRegistMessage off the question is left out and the run starts at once.
    if (state.AutoRegistMessage &&
        s.ui.ShowMessage({s.Text("読み込んだデータをプリンターに登録します。",
                                 "Registering the customized file data to printer."),
                          QStringLiteral("Auto Registration"), MsgIcon::Information,
                          MsgButtons::OkCancel, MsgAnswer::Ok}) != MsgAnswer::Ok) {
        report.declined = true;
        return report;
    }

    state.ReplyTag = 1;
    ShowRegistrationWindow(s);
    s.DoEvents();
    s.ui.SetMainEnabled(false);
    bool completed = false;
    s.WaitMs(1000);

    const auto step = [&](const char* caption, const std::function<void()>& operation, int waitMs) {
        s.ui.SetProgressWindowCaption(QLatin1String(caption));
        s.ui.FocusProgressWindow();
        s.DoEvents();
        operation();
        // LinkError is tested first, so a step that leaves both flags set counts as Failed.
        report.steps.push_back({QLatin1String(caption), state.LinkError   ? Outcome::Failed
                                                        : state.Cancelled ? Outcome::Refused
                                                                          : Outcome::Done});
        s.WaitMs(waitMs);
    };

    // Memory switches first; with the model check ticked, its question is the run's only one.
    state.LinkError = false;
    // Both flags are cleared because a value left from earlier work could be recorded as this
    // step's outcome and stop the run.
    state.Cancelled = false;
    m_memsw.SetMemorySwitches();
    report.steps.push_back({QStringLiteral("Memory Switches"), state.LinkError   ? Outcome::Failed
                                                               : state.Cancelled ? Outcome::Refused
                                                                                 : Outcome::Done});
    s.WaitMs(5000);
    // A refusal stops the run only here; the later steps are guarded by LinkError alone.
    if (!state.LinkError && !state.Cancelled) {
        if (m_returnToInitialFirst) {
            s.WaitMs(1000);
            step(
                "Return to Initial set", [this] { m_pc.ReturnInitialInReplay(); }, 0);
        }
        // An empty list is noted as Skipped, and registering still follows. After a failed link
        // nothing more is recorded, so the report ends with the step that failed.
        if (!state.LinkError && m_pcList.Count() > 0) {
            s.WaitMs(1000);
            step(
                "Send Commands", [this] { m_pc.Send(); }, 2000);
        } else if (!state.LinkError) {
            report.steps.push_back({QStringLiteral("Send Commands"), Outcome::Skipped});
        }
        if (!state.LinkError) {
            s.WaitMs(1000);
            step(
                "Printer Customization", [this] { m_pc.RegisterInitial(); }, 3000);
        }
        if (!state.LinkError) {
            s.WaitMs(1000);
            step(
                "Customized Value", [this] { m_cv.RegisterCustomizedValues(); }, 5000);
            // With neither register box ticked the step sends nothing.
            if (!m_cvLists.registerUser && !m_cvLists.registerSerial &&
                report.steps.back().outcome == Outcome::Done) {
                report.steps.back().outcome = Outcome::Skipped;
            }
            completed = !state.LinkError;
        }
    }
    // Lines the list could not hold were not written: the printer does not hold the file.
    report.completed = completed && report.droppedLines == 0;

    // With every step Done but two lines dropped, completed is false and the window shows the
    // stopped caption.
    s.ui.SetProgressWindowCaption(report.completed ? QStringLiteral("Completed")
                                                   : QStringLiteral("Stopped (ERROR!)"));
    s.ui.FocusProgressWindow();
    s.DoEvents();
    s.WaitMs(2000);

    s.ui.SetMainEnabled(true);
    s.ui.CloseProgressWindow();
    s.ui.FocusMainWindow();
    s.DoEvents();
    s.WaitMs(500);
    return report;
}
