#pragma once

#include <QObject>
#include <QString>

#include "features/nv_images/NvImageSurface.h"
#include "features/nv_images/NvbFile.h"

class Session;
class NvImageSelection;

// The NV bit image dialog's own busy state: the dialog disabled, its progress bar (widths in
// pixels) and the counter label, as the dialog shows them.
class NvbiBusyState final : public QObject {
    Q_OBJECT
public:
    bool busy = false;
    int progress = 0;
    QString countText;  // LblCount
    bool countShown = false;

    void Publish() { Q_EMIT Changed(); }

Q_SIGNALS:
    void Changed();
};

// Command strings of NV bit images (hex, upper case).
namespace nvbi {
// 0D 0A, FS q n.
[[nodiscard]] QString DefinitionStart(int count);
// xL 00 yL 00 of one image.
[[nodiscard]] QString ImageSize(const NvbContent& image);
// The images printed after a registration, each under its caption "NV Bit Image = i".
[[nodiscard]] QString TestPrint(int count);
// Image k printed under its caption "NVBit Image No.k".
[[nodiscard]] QString PrintCommand(int k);
}  // namespace nvbi

enum class NvRegistration {
    Sent,       // every image and the test print reached the printer
    Declined,   // the question or the model check was answered no
    DataError,  // a selected file is broken or the total too big: nothing was sent
    SendError,  // the link failed part way
};

// What the dialog's menu and the command-line tool do with the selection.
class NvImageOperations {
public:
    NvImageOperations(Session& session, NvImageSelection& selection, NvbiBusyState& busy)
        : m_session(session), m_selection(selection), m_busy(busy) {}

    void BeginNvbBusy();
    void EndNvbBusy();

    // What the dialog shows besides the selection: the stored files, the image, its sizes.
    QList<NvbListEntry> files;
    bool folderFound = false;
    int selectedFile = -1;
    bool fileRead = false;  // the selected stored file was read successfully
    int fileSize = 0;       // its data size
    NvImageSurface surface;
    NvConversion conversion = NvConversion::Threshold;

    // The dialog's start: the stored files listed, the image cleared, the selection empty.
    void Load();
    // Re-reads the "NVBI" folder; "Environment ERROR" when it is missing (it is not created).
    void RefreshNvbFileList();
    // "&Open Image File ...": a BMP, JPEG or ICO picture converted at its natural size.
    void OpenPicture();
    // A click in the stored files: the file read into the image.
    void ReadStoredFile(int index);
    // "&Save NVBI Data ...": the image stored under a name typed in an input box.
    void Save();
    // The size lists: the image takes exactly the chosen size.
    void SetSize(int width, int height);
    // "Add": the stored file read last joins the selection.
    void Add();

    // "&Register to Printer": the question, the model check (always), then FS q with every
    // selected image and the test print. Every selected file is read and checked again before
    // anything is sent, so that the printer receives exactly the stream FS q announces.
    NvRegistration Register();

private:
    void Publish() { m_busy.Publish(); }
    void SetProgress(int width);
    // One column's step of a conversion, a read or a save: the bar's width and, while the
    // counter is shown, its text.
    void StepProgress(int width, const QString& count);
    // The main window's status line after a registration that wrote nothing or failed.
    void ShowNotRegistered();
    void SetCount(const QString& text);

    Session& m_session;
    NvImageSelection& m_selection;
    NvbiBusyState& m_busy;
};

// "Print" on the Etc. tab: prints NV bit image k (1..255).
void PrintNvImage(Session& session, int k);
