/*
 * Carries out the work behind the NV bit image dialog: listing, reading, converting and storing
 * images, choosing stored ones and registering them in the printer. The flows work on one shared
 * surface, file list and busy state, and publish them for the dialog to redraw. Longer flows run
 * between BeginNvbBusy and EndNvbBusy, and let events run in between so that progress is painted.
 * Printer commands are built as hexadecimal text and sent through the session, whose LinkError
 * flag tells whether sending worked.
 */
#include "features/nv_images/NvImageOperations.h"

#include <optional>
#include <vector>

#include "core/HexString.h"
#include "features/info/ModelCheck.h"
#include "features/nv_images/NvImageSelection.h"
#include "features/nv_images/PictureLoader.h"
#include "session/Session.h"

namespace nvbi {

// CR LF, then FS q with the number of images; three images end the string in 03. The count has to
// fit in one byte.
QString DefinitionStart(int count) {
    return QStringLiteral("0D0A1C71") + hex::FromByte(quint8(count));
}

// The size header FS q expects before each image, width then height in units of 8 dots, low byte
// first. The high bytes are fixed at 00, so neither may exceed 255. An image of 160 x 80 dots
// gives 14h 00h 0Ah 00h.
QString ImageSize(const NvbContent& image) {
    return hex::FromByte(quint8(image.widthBytes)) + QStringLiteral("00") +
           hex::FromByte(quint8(image.heightBytes)) + QStringLiteral("00");
}

// Prints a caption and the image itself (FS p, number, normal size) for each registered image.
// Numbers start at 1, as FS p counts them.
QString TestPrint(int count) {
    QString command = QStringLiteral("0A");
    for (int i = 1; i <= count; ++i) {
        command += TextToHex(QStringLiteral("NV Bit Image = ") + QString::number(i)) +
                   QStringLiteral("0A1C70") + hex::FromByte(quint8(i)) + QStringLiteral("000A0A");
    }
    return command + QStringLiteral("0A0A0A0A");
}

QString PrintCommand(int k) {
    return TextToHex(QStringLiteral("NVBit Image No.") + QString::number(k)) +
           QStringLiteral("0A1C70") + hex::FromByte(quint8(k)) + QStringLiteral("000A0A0A0A0A");
}

}  // namespace nvbi

namespace {

const char kDataErrorJa[] = "選択したＮＶＢＩファイルは壊れています。";
const char kDataErrorEn[] = "This NVBI file is broken.";

// The link time-out raised by 5 seconds for exactly one registration.
class RaisedTimeOut {
public:
    // The old value is saved by the initialiser, before the body raises it.
    explicit RaisedTimeOut(qint32& timeOut) : m_timeOut(timeOut), m_saved(timeOut) {
        m_timeOut += 5;
    }
    // Puts the saved value back on whatever path the scope is left, overwriting any change made to
    // the time-out meanwhile.
    ~RaisedTimeOut() { m_timeOut = m_saved; }
    RaisedTimeOut(const RaisedTimeOut&) = delete;
    RaisedTimeOut& operator=(const RaisedTimeOut&) = delete;

private:
    qint32& m_timeOut;
    qint32 m_saved;
};

}  // namespace

// The dialog is disabled while busy is set, so every way out of a flow that calls this has to pass
// EndNvbBusy.
void NvImageOperations::BeginNvbBusy() {
    m_busy.busy = true;
    m_busy.progress = 0;
    m_busy.Publish();
}

// The wait comes before busy is cleared, so the finished bar stays visible for a moment.
void NvImageOperations::EndNvbBusy() {
    m_session.WaitMs(200);
    m_busy.busy = false;
    m_busy.Publish();
}

// Only publishes; unlike StepProgress it lets no events run, so a caller that needs the bar
// painted at once calls DoEvents itself.
void NvImageOperations::SetProgress(int width) {
    m_busy.progress = width;
    m_busy.Publish();
}

void NvImageOperations::StepProgress(int width, const QString& count) {
    // Shown and events let run when something visible changed: the bar moves every few
    // columns, the counter (management mode only) every column.
    const bool counted = m_busy.countShown && count != m_busy.countText;
    if (width == m_busy.progress && !counted) {
        return;
    }
    m_busy.progress = width;
    if (counted) {
        m_busy.countText = count;
    }
    m_busy.Publish();
    m_session.DoEvents();
}

void NvImageOperations::ShowNotRegistered() {
    m_session.ui.ShowStatus(m_session.Text("ＮＶビットイメージは登録されていません。",
                                           "NV bit images were not registered."));
}

void NvImageOperations::SetCount(const QString& text) {
    m_busy.countText = text;
    m_busy.Publish();
}

// Needs no publishing of its own, because refreshing the list does that after the selection and
// the surface are reset.
void NvImageOperations::Load() {
    m_busy.countShown = false;
    m_selection.Clear();
    surface = NvImageSurface();
    RefreshNvbFileList();
}

void NvImageOperations::RefreshNvbFileList() {
    m_session.SetBusyPointer(true);
    files = NvbFileList(m_session.state.AppPath, &folderFound);
    // Row numbers of the old list mean nothing in the new one. With no row and no file read, Add
    // has nothing to take until a file is chosen again.
    selectedFile = -1;
    fileRead = false;
    Publish();
    m_session.SetBusyPointer(false);
    if (!folderFound) {
        m_session.Information(
            QStringLiteral("Environment ERROR"),
            m_session.Text("この機能は本ソフトの環境に適していないため使用できません。",
                           "Software does not use this function. (Software environment ERROR!)"));
    }
}

// Puts a converted picture on the surface. The highlighted stored file stays selected, so Add
// still refers to that file and not to the picture, which has to be saved first.
void NvImageOperations::OpenPicture() {
    FileDialogRequest request;
    request.title = QStringLiteral("Open Image File");
    request.filter = QStringLiteral(
        "Bitmap file (*.bmp)|*.bmp|Image file (*.jpg)|*.jpg;*.jpeg|Icon file (*.ico)|*.ico");
    request.flags = FileDialogFlag::FileMustExist | FileDialogFlag::PathMustExist;
    const QString path = m_session.ui.FileDialog(request);
    m_session.DoEvents();
    m_session.WaitMs(300);
    if (path.isEmpty()) {
        return;
    }
    BeginNvbBusy();
    surface.Clear();
    const QImage picture = LoadPicture(path);
    if (picture.isNull()) {
        // The surface was cleared after the busy state had been published, so the empty image is
        // shown before the message.
        Publish();
        m_session.Information(QStringLiteral("Read Error"),
                              m_session.Text("イメージデータの読み込みに失敗しました。",
                                             "Failed to load the bit image file."));
    } else {
        // The bar grows by one for every six columns: x = 300 gives 10 + 50 = 60.
        surface = ConvertPicture(picture, conversion,
                                 [this](int x) { StepProgress(10 + x / 6, QString()); });
        SetProgress(kProgressBaseWidth);
    }
    EndNvbBusy();
}

void NvImageOperations::ReadStoredFile(int index) {
    if (index < 0 || index >= files.size()) {
        return;
    }
    // The new highlight and the blank image are shown before reading starts.
    selectedFile = index;
    surface.Clear();
    Publish();
    m_session.DoEvents();
    BeginNvbBusy();
    SetProgress(10);
    const std::optional<NvbContent> content =
        ReadNvbFile(files[index].path, [this](int x) { StepProgress(15 + x / 8, QString()); });
    // Add hands this flag on to the selection. After a failed read fileSize keeps the value of an
    // earlier file, so the size counts only together with the flag.
    fileRead = content.has_value();
    if (content) {
        // The file holds its size in units of 8 dots: 20 by 10 becomes 160 x 80.
        surface = NvImageSurface(8 * content->widthBytes, 8 * content->heightBytes);
        surface.SetColumns(content->columns);
        fileSize = content->DataSize();
        SetProgress(kProgressBaseWidth);
    } else {
        Publish();
        m_session.Information(QStringLiteral("Data Error"),
                              m_session.Text(kDataErrorJa, kDataErrorEn));
    }
    EndNvbBusy();
}

// Asks for a name, checks it, and encodes the whole surface in memory before the file is written.
// Nothing is touched if the user backs out at either question.
void NvImageOperations::Save() {
    const QString name = m_session.ui.InputBox(
        m_session.Text("ファイル名を入力してください。",
                       "Inout the file name for storing bit image."),
        m_session.Text("ビットイメージデータの保存", "Store Bit image"), QString());
    if (name.isEmpty()) {
        return;
    }
    const QString appPath = m_session.state.AppPath;
    // Checked before the name is used to look up or build a path.
    if (!NvbNameAcceptable(name)) {
        m_session.Information(
            m_session.Text("ビットイメージデータの保存", "Store Bit image"),
            m_session.Text("ファイル名に \"/\"、\"\\\" を含めることはできません。\".\" と \"..\" "
                           "も使用できません。",
                           "A file name cannot contain \"/\" or \"\\\", nor be \".\" or "
                           "\"..\": the file is stored in the NVBI folder."));
        return;
    }
    // The question comes up only for an existing file, and any answer but Yes keeps that file.
    if (NvbFileExists(appPath, name) &&
        m_session.ui.ShowMessage({m_session.Text("ファイルが既に存在します。上書きしますか？",
                                                 "File is already existing. Overwrite the file?"),
                                  QStringLiteral("Overwrite"), MsgIcon::Information,
                                  MsgButtons::YesNo, MsgAnswer::No}) != MsgAnswer::Yes) {
        return;
    }
    BeginNvbBusy();
    // Emptied before it is shown, so that no text of an earlier flow appears.
    m_busy.countText.clear();
    m_busy.countShown = m_session.state.ManagementMode;
    SetProgress(10);
    const QString columns = QLatin1Char('/') + QString::number(surface.Width());
    // Column 80 of 160 moves the bar to 10 + 13 = 23 and, in management mode, sets the counter to
    // " 80/160".
    const QByteArray content = WriteNvb(surface, QDateTime::currentDateTime(), [&](int x) {
        StepProgress(10 + x / 6, QLatin1Char(' ') + QString::number(x) + columns);
    });
    const bool saved = SaveNvbFile(NvbPath(appPath, name), content);
    m_busy.countShown = false;
    if (saved) {
        // Reading the folder again brings the new file into the list, but also drops the
        // highlight.
        RefreshNvbFileList();
        SetProgress(kProgressBaseWidth);
    } else {
        Publish();
        m_session.Information(QStringLiteral("Write Error"),
                              m_session.Text("ビットイメージの保存に失敗しました。",
                                             "Failed to store the bit image."));
    }
    EndNvbBusy();
}

// Sizes are in dots. The dialog passes multiples of 8 and turns them back into list rows by
// dividing, so 160 is row 19.
void NvImageOperations::SetSize(int width, int height) {
    surface.Resize(width, height);
    Publish();
}

void NvImageOperations::Add() {
    if (selectedFile < 0 || selectedFile >= files.size()) {
        return;
    }
    // fileSize and fileRead come from the last ReadStoredFile, which also set selectedFile. A
    // refused entry ends here without a message.
    if (!m_selection.Add(files[selectedFile].text, files[selectedFile].path, fileSize, fileRead)) {
        return;
    }
    // Asked after the entry has been accepted: the message announces that no more will fit, and
    // the entry just added stays.
    if (m_selection.Full()) {
        m_session.Information(
            QStringLiteral("Data Full"),
            m_session.Text("データ量が大きい為これ以上設定できません。", "Data is full."));
    }
}

// Works in three stages: confirm and check the model, read all the chosen files, then send.
// Nothing of the images is sent until every file has been read and the total accepted, so a data
// error leaves the printer's images as they were.
NvRegistration NvImageOperations::Register() {
    AppState& state = m_session.state;
    if (m_selection.Count() == 0 ||
        !m_session.Confirm(QStringLiteral("NVBI Registration"),
                           m_session.Text("ＮＶビットイメージを登録します。",
                                          "Register the NV Bit image to Printer."))) {
        return NvRegistration::Declined;
    }
    BeginNvbBusy();
    m_session.ui.ShowStatus(QString());
    SetProgress(5);
    // Both flags may be left over from earlier work; Cancelled is read right after the model
    // check.
    state.LinkError = false;
    state.Cancelled = false;
    CheckModelId(m_session);
    if (state.Cancelled) {
        EndNvbBusy();
        return NvRegistration::Declined;
    }

    // The files as they are now, not as they were when added: a file broken or changed since
    // would leave the printer waiting for bytes FS q announced and taking the next commands as
    // image data. Sizes and total are counted afresh, and the total rule of Add applies again.
    std::vector<NvbContent> images;
    QList<int> sizes;
    qint64 total = 0;
    for (int i = 0; i < m_selection.Count(); ++i) {
        std::optional<NvbContent> image = ReadNvbFile(m_selection.Entries()[i].path);
        if (!image) {
            // The entry is selected, so that the message points at the file it means.
            m_selection.Select(i);
            m_session.Information(QStringLiteral("Data Error"),
                                  m_session.Text(kDataErrorJa, kDataErrorEn));
            ShowNotRegistered();
            EndNvbBusy();
            return NvRegistration::DataError;
        }
        // Compared before this image is counted: the image that takes the total past the limit is
        // still accepted, and only one after it is refused. At that point sizes holds just the
        // images before this one.
        if (total > NvImageSelection::kTotalLimit) {
            m_selection.SetSizes(sizes);
            m_session.Information(
                QStringLiteral("Data Full"),
                m_session.Text("データ量が大きい為これ以上設定できません。", "Data is full."));
            ShowNotRegistered();
            EndNvbBusy();
            return NvRegistration::DataError;
        }
        total += image->DataSize();
        sizes.append(image->DataSize());
        images.push_back(std::move(*image));
    }
    // Replaces the sizes noted when the entries were added with those of the files just read.
    m_selection.SetSizes(sizes);

    // Has to be a named object: a temporary would restore the time-out at the end of this
    // statement instead of at the return.
    const RaisedTimeOut raised(state.IFTimeOut);
    SetProgress(10);
    // Cleared again, so that an error during the model check does not count as a failed
    // transmission.
    state.LinkError = false;
    const int count = static_cast<int>(images.size());
    m_session.SendCommand(nvbi::DefinitionStart(count));
    bool sent = !state.LinkError;
    m_busy.countShown = true;
    // Stops at the first image that fails, and sent then also holds back the test print.
    for (int i = 0; sent && i < count; ++i) {
        const NvbContent& image = images[std::size_t(i)];
        SetProgress(20);
        const QString counter =
            QString::number(i + 1) + QLatin1Char('/') + QString::number(count) + QLatin1Char(' ');
        SetCount(counter);
        // SetProgress and SetCount only publish; this lets the dialog paint them before the wait.
        m_session.DoEvents();
        m_session.WaitMs(1000);
        m_session.SendCommand(nvbi::ImageSize(image));
        m_session.DoEvents();
        m_session.WaitMs(200);
        const int columns = 8 * image.widthBytes;
        // Each column goes out as a command of its own, so a link error ends the image at the next
        // column. The data lies column by column: with heightBytes = 10, column 5 is bytes 50 to
        // 59.
        for (int x = 0; x < columns && !state.LinkError; ++x) {
            const int left = columns - x;
            // Runs towards 110 whatever the width: 160 columns start at 110 - 26 = 84, and the
            // last one gives 110.
            SetProgress(110 - left / 6);
            // The image counter, such as "2/3 ", is shown in any mode; the columns left are added
            // in management mode only.
            if (state.ManagementMode) {
                SetCount(counter + QLatin1Char(' ') + QString::number(left));
            }
            m_session.DoEvents();
            m_session.SendCommand(hex::FromBytes(
                QByteArrayView(image.columns).sliced(x * image.heightBytes, image.heightBytes)));
        }
        SetCount(QString());
        m_session.DoEvents();
        m_session.WaitMs(500);
        sent = !state.LinkError;
        SetProgress(kProgressBaseWidth);
    }
    if (sent) {
        m_session.WaitMs(1000);
        m_session.SendCommand(nvbi::TestPrint(count));
        // Read once more, so the reported result covers the test print too.
        sent = !state.LinkError;
    }
    m_busy.countShown = false;
    m_busy.Publish();
    if (sent) {
        m_session.ui.ShowStatus(
            m_session
                .Text("ＮＶビットイメージを%1件登録しました。", "NV bit images registered: %1.")
                .arg(count));
    } else {
        ShowNotRegistered();
    }
    if (!sent) {
        m_session.Warning(
            QStringLiteral("Send Error"),
            m_session.Text("データ送信に失敗しました。", "Failed to send the bit image data."));
    }
    EndNvbBusy();
    return sent ? NvRegistration::Sent : NvRegistration::SendError;
}

// Prints registered image k, counted from 1, under the session's own busy display rather than the
// dialog's. LinkError is cleared first, so afterwards it speaks for this print and not for an
// earlier command.
void PrintNvImage(Session& session, int k) {
    session.BeginBusy();
    session.state.LinkError = false;
    session.SetProgress(50);
    session.SendCommand(nvbi::PrintCommand(k));
    session.SetProgressFull();
    session.WaitMs(200);
    session.EndBusy();
}
