/*
 * Runs the font jobs that involve the user, the printer or a file, on the font selected in the
 * editor. The menu entries ask for a path and hand it to WriteFontDataFile or ReadFontDataFile,
 * which do the work, show progress and report a failure. Registration asks first, builds the whole
 * command, sends it in one piece and judges the outcome by the LinkError flag.
 */
#include "features/user_fonts/UserFontOperations.h"

#include <QStringList>

#include "features/files/Registration.h"
#include "features/user_fonts/FontDataFile.h"
#include "features/user_fonts/UserFontCommands.h"
#include "features/user_fonts/UserFontEditor.h"
#include "session/Session.h"

namespace {

const QString kFilter = QStringLiteral("Font Data (*.cgh)|*.cgh");
const QString kRegisterTitle = QStringLiteral("User Font Data");
// The registration progress window's request.
constexpr quint8 kUserFontsTag = 20;
// A font's registration shows its first step shorter than the other registrations do.
constexpr int kFontRegistrationStart = 10;

}  // namespace

UserFontOperations::UserFontOperations(Session& session, UserFontEditor& editor)
    : m_session(session), m_editor(editor) {}

void UserFontOperations::ClearFont() {
    Session& s = m_session;
    // Font indexes 0 to 2 become the letters A to C.
    const QChar letter(QLatin1Char('A').unicode() + m_editor.Font());
    const QString text =
        s.state.Language
            ? QStringLiteral("フォント%1の編集ユーザーフォントを全て消去します。").arg(letter)
            : QStringLiteral("Clearing all Edited User Font Data for Font-%1.").arg(letter);
    if (!s.Confirm(QStringLiteral("User Font Clear"), text)) {
        return;
    }
    s.SetBusyPointer(true);
    m_editor.ClearFont();
    s.SetBusyPointer(false);
}

void UserFontOperations::RegisterFont() {
    Session& s = m_session;
    AppState& state = s.state;
    if (!s.Confirm(kRegisterTitle, s.Text("編集ユーザーフォントを設定します。",
                                          "Registering the Edited User Data to Printer."))) {
        return;
    }
    if (!BeginRegistration(s, true, kFontRegistrationStart)) {
        // The normal ending further down is not reached from here, so the busy state has to be
        // ended on this path as well.
        s.EndBusy();
        return;
    }
    state.ReplyTag = kUserFontsTag;
    ShowRegistrationWindow(s);
    s.DoEvents();
    // The printer takes longer than one command to store a whole font.
    const qint32 timeOut = state.IFTimeOut;
    // Raised for this registration only. The old value is put back after the waits, so any early
    // return added in between must restore it too.
    state.IFTimeOut = timeOut + 3;

    // Building the command sends nothing yet; its 128 offsets move the progress from 15 to 15 +
    // 127 / 3 = 57.
    const FontRegistration registration = BuildFontRegistration(
        state, m_editor.Font(), [&s](int offset) { s.SetProgress(15 + offset / 3); });
    // Cleared just before sending, so that an earlier link failure is not counted against this
    // command.
    state.LinkError = false;
    s.SetProgress(80);
    s.SendCommand(registration.command);
    s.WaitMs(5000);
    s.DoEvents();
    // Taken after the wait and the event processing, so an error flagged during that time counts
    // as well.
    const bool sent = !state.LinkError;
    // The excluded codes are listed only after a send without error; after a failed one the list
    // would suggest that the other codes had been registered.
    if (sent && !registration.skipped.isEmpty()) {
        s.Information(QStringLiteral("No register Fonts"),
                      s.Text("以下のフォントコードは登録されませんでした。",
                             "The following codes were not registered to the Printer.") +
                          QStringLiteral("\r\n") + SkippedCodesText(registration.skipped));
        s.WaitMs(2000);
    } else {
        s.WaitMs(5000);
    }
    if (sent) {
        s.SetProgressFull();
    }
    s.WaitMs(200);
    state.IFTimeOut = timeOut;
    s.EndBusy();
    s.DoEvents();
    const QChar letter(QLatin1Char('A').unicode() + m_editor.Font());
    s.ReportStatus(
        s.Text("ユーザーフォント%1を登録しました。", "User font %1 registered.").arg(letter),
        s.Text("ユーザーフォント%1は登録されていません。", "User font %1 was not registered.")
            .arg(letter));
    ReportWritten(s, kRegisterTitle,
                  "データ送信に失敗しました。ユーザーフォントは登録されていません。",
                  "Sending failed. The user fonts were not registered.");
    EndRegistrationWindow(s, true);
}

// The glyphs come from the store, so a drawing that has not been stored with Set is not in the
// file. The result is that of the save alone.
bool UserFontOperations::WriteFontDataFile(const QString& path) {
    Session& s = m_session;
    const int font = m_editor.Font();
    QStringList glyphs;
    for (int offset = 0; offset < kGlyphCount; ++offset) {
        glyphs << m_editor.Glyph(offset);
    }
    s.BeginBusy();
    const QByteArray content =
        cgh::WriteFontData(glyphs, font, QDateTime::currentDateTime(),
                           [&s](int offset) { s.SetProgress(20 + offset / 2); });
    s.SetProgressFull();
    const bool saved = cgh::SaveFile(path, content);
    s.WaitMs(1000);
    if (!saved) {
        s.Information(QStringLiteral("Faild to Save Font"),
                      s.Text("ファイルの保存に失敗しました。", "Font data failed to save."));
    }
    s.EndBusy();
    return saved;
}

bool UserFontOperations::ReadFontDataFile(const QString& path) {
    Session& s = m_session;
    // Taken once, so that the file is parsed for the same font whose glyphs are then replaced.
    const int font = m_editor.Font();
    s.BeginBusy();
    s.SetProgress(10);
    const std::optional<QStringList> glyphs =
        cgh::LoadFontData(path, font, [&s](int taken) { s.SetProgress(20 + taken / 2); });
    s.SetProgressFull();
    s.WaitMs(1000);
    if (glyphs) {
        // Only a whole file replaces the font: an unreadable one leaves the glyphs (and any
        // drawing not yet stored) as they were.
        TakeFontData(s.state, font, *glyphs);
        // TakeFontData changes the store without a signal; this makes the views show it, and also
        // empties the dot editor and its clipboard.
        m_editor.Refresh();
    } else {
        s.Warning(QStringLiteral("Faild to Read Font"),
                  s.Text("ファイルの読み込みに失敗しました。", "Font data failed to read."));
    }
    s.EndBusy();
    return glyphs.has_value();
}

void UserFontOperations::SaveFontData() {
    Session& s = m_session;
    const QString path =
        s.ChooseFile({true, QStringLiteral("Save the User Fonts"), kFilter, s.state.AppPath,
                      QString(), FileDialogFlag::OverwritePrompt});
    // An empty path means that no file was chosen; the remembered path then stays as it was.
    if (path.isEmpty()) {
        return;
    }
    // Remembered before the write, so it names the chosen file even when saving fails. The result
    // is not needed here, as the user has already been told of a failure.
    s.state.UserFontFile = path;
    WriteFontDataFile(path);
}

void UserFontOperations::ReadFontData() {
    Session& s = m_session;
    const QString path = s.ChooseFile({false, QStringLiteral("Read the User Fonts"), kFilter,
                                       s.state.AppPath, QString(), FileDialogFlag::FileMustExist});
    if (path.isEmpty()) {
        return;
    }
    s.state.UserFontFile = path;
    ReadFontDataFile(path);
}
