#pragma once

#include <QString>

class Session;
class UserFontEditor;

// The User Fonts tab's operations: "C" (clear the font), "Register to Printer", and the File
// menu's font data items. All work on the font selected in the editor.
class UserFontOperations {
public:
    UserFontOperations(Session& session, UserFontEditor& editor);

    void ClearFont();     // CmdEditFontClear, after its question
    void RegisterFont();  // CmdEditFontRegist
    void SaveFontData();  // MnuFileSaveFont
    void ReadFontData();  // MnuFileReadFont

    // The file steps without their dialogs, as the menu items run them after the dialog (and
    // the command-line tool with a path). True when the file was written or read whole; on a
    // failure the user has been told and the store is as it was.
    bool WriteFontDataFile(const QString& path);
    bool ReadFontDataFile(const QString& path);

private:
    Session& m_session;
    UserFontEditor& m_editor;
};
