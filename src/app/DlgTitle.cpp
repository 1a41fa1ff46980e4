/*
 * Shows a frameless title window with a painted printer and, at program start, runs the settings
 * loading handed in by the caller. The constructor builds the widgets, prepares a one-shot timer
 * and ends with Load, which picks one of two modes from the StartingUp flag. In start-up mode the
 * timer leads to TmrTitleTimer, which shows a message, loads, shows the release date and closes
 * the window. In the other mode the timer never starts and the Close button ends the dialog.
 */
#include "app/DlgTitle.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Version.h"
#include "session/Session.h"

namespace {

constexpr int kTitleDelayMs = 3000;
const QColor kLightCyan(0xC0, 0xFF, 0xFF);

// A receipt printer with a slip of paper coming out of it.
QPixmap PrinterPicture() {
    // The background stays transparent so that the colour of the dialog shows around the printer.
    QPixmap picture(96, 96);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(30, 8, 36, 40));  // paper
    p.setPen(QPen(Qt::gray, 2));
    // Gives three lines of print, at y 16, 23 and 30; the next step, 37, is past the limit.
    for (int y = 16; y <= 36; y += 7) {
        p.drawLine(36, y, 60, y);
    }
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(0x50, 0x58, 0x68));
    // Drawn after the paper, which reaches down to y 48, so that the body, starting at y 40,
    // covers its lower end and the slip seems to come out of the printer.
    p.drawRoundedRect(QRectF(10, 40, 76, 44), 8, 8);  // body
    p.setBrush(QColor(0x20, 0x24, 0x2C));
    p.drawRect(QRectF(24, 44, 48, 6));  // paper slot
    p.setBrush(QColor(0x40, 0xD0, 0x40));
    p.drawEllipse(QPointF(74, 72), 4, 4);  // power lamp
    return picture;
}

QLabel* MakeLabel(const char* name, const QString& text, int pointSize, bool bold,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

}  // namespace

DlgTitle::DlgTitle(Session& session, std::function<void()> loadSettings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_session(session),
      m_loadSettings(std::move(loadSettings)),
      m_tmrTitle(session.clock.CreateTimer()) {
    setObjectName(QStringLiteral("DlgTitle"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kLightCyan);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("PicPrinter"));
    picture->setPixmap(PrinterPicture());

    auto* lblModelName = MakeLabel("LblModelName", QStringLiteral("VK-M260"), 22, true, frame);
    auto* lblTitle =
        MakeLabel("LblTitle", QStringLiteral("Printer Customization"), 16, true, frame);
    m_lblVersion = MakeLabel("LblVersion", QString(), 11, false, frame);
    m_lblComment = MakeLabel("LblComment", QString(), 11, false, frame);
    m_cmdClose = new QPushButton(QStringLiteral("Close"), frame);
    m_cmdClose->setObjectName(QStringLiteral("CmdClose"));
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblModelName);
    texts->addWidget(lblTitle);
    texts->addWidget(m_lblVersion);
    texts->addSpacing(8);
    texts->addWidget(m_lblComment);
    auto* row = new QHBoxLayout;
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addSpacing(16);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(row);
    layout->addWidget(m_cmdClose, 0, Qt::AlignRight);
    setFixedSize(440, 220);

    // The timer has to be set up completely before Load, which may start it right away.
    m_tmrTitle->SetSingleShot(true);
    m_tmrTitle->SetInterval(kTitleDelayMs);
    m_tmrTitle->SetCallback([this] { TmrTitleTimer(); });
    Load();
}

// Defined here and not in the header, where ClockTimer is only declared: the unique_ptr needs the
// complete type to delete the timer.
DlgTitle::~DlgTitle() = default;

// VersionText(10, 5) gives "Version A.05": 10 is "a" in hexadecimal, then upper-cased, and 5 + 100
// = 105 keeps its last two digits, "05". Adding 100 supplies the leading zero. A minor of 100 or
// more loses its higher digits, and a major above 15 takes more than one digit.
QString DlgTitle::VersionText(int major, int minor) {
    return QStringLiteral("Version ") + QString::number(major, 16).toUpper() + QLatin1Char('.') +
           QString::number(minor + 100).right(2);
}

void DlgTitle::Load() {
    m_lblVersion->setText(VersionText(kVersionMajor, kVersionMinor));
    const AppState& state = m_session.state;
    // Start-up returns before the language step, so the Japanese font and button text apply only
    // when the window is opened later. The hidden button leaves closing to the timer.
    if (state.StartingUp) {
        m_cmdClose->hide();
        m_tmrTitle->Start();
        return;
    }
    if (state.Language) {
        const QFont font(state.DisplayFontName);
        setFont(font);
        m_cmdClose->setFont(font);
        m_cmdClose->setText(QStringLiteral("閉じる"));
    }
}

void DlgTitle::TmrTitleTimer() {
    m_tmrTitle->Stop();
    m_lblComment->setText(QStringLiteral("Loading Initial File..."));
    // Lets pending events run so that the message can appear before the loading occupies this
    // thread.
    m_session.DoEvents();
    m_session.WaitMs(300);
    // Calling an empty std::function would throw, so a window without a loader just skips this
    // step.
    if (m_loadSettings) {
        m_loadSettings();
    }
    m_lblComment->setText(QString::fromUtf8(kReleaseDate));
    m_session.DoEvents();
    m_session.WaitMs(1500);
    // Comes last, so a caller waiting for the window to close finds the loading done.
    accept();
}
