/*
 * Builds the tab's widgets in code and ties them to two shared models, the form and the command
 * list. A change in a combo box, the tab text or the underline box is written straight into the
 * form, while the group and command buttons only emit signals and leave the work to a receiver.
 * The way back runs through the models' Changed signals: ShowForm copies the form into the
 * controls, and ShowList rebuilds the list and sets its buttons. Both need the widgets in place,
 * so the constructor connects and calls them last.
 */
#include "features/printer_custom/PrinterCustomTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <array>

#include "features/preview/DlgPreview.h"
#include "features/printer_custom/PrnCustomForm.h"
#include "features/printer_custom/PrnCustomGroups.h"
#include "features/printer_custom/PrnCustomList.h"

namespace {

// Joins a name and a number into one object name: LblPCComment with 3 gives LblPCComment(3).
QString Indexed(const char* name, int index) {
    return QString::fromLatin1(name) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

struct ButtonSpec {
    PrinterCustomTab::ListCommand command;
    const char* name;
    const char* tooltip;
};

// The order here is the order in the layouts. ShowList looks up Up, Down, Delete, Clear and Send
// by command, so those rows must stay: a lookup that misses would yield a null pointer.
constexpr ButtonSpec kListButtons[] = {
    {PrinterCustomTab::ListCommand::Up, "CmdPCUpDown(0)", ""},
    {PrinterCustomTab::ListCommand::Down, "CmdPCUpDown(1)", ""},
    {PrinterCustomTab::ListCommand::Delete, "CmdPCDel", ""},
    {PrinterCustomTab::ListCommand::Clear, "CmdPCClear", ""},
    {PrinterCustomTab::ListCommand::Send, "CmdPCSend", "Sending Command"},
    {PrinterCustomTab::ListCommand::InitialView, "CmdPCInit", "Initial value"},
    {PrinterCustomTab::ListCommand::RegisterInitial, "CmdPCRegistSet",
     "Registering Printer customized command and Initial set"},
    {PrinterCustomTab::ListCommand::ReturnInitial, "CmdPCRegistInit", "Return to Initial set"},
};

// What reaches the tab text box, typed, pasted or put in by an input method, is read as
// pc::NormaliseTabText reads it: "8<tab>16" and "８，１６" show (and are sent) as "8 16" and
// "8,16", and control characters never get in.
class TabTextValidator final : public QValidator {
public:
    using QValidator::QValidator;

    // Rewrites the text instead of refusing it, so the result is always Acceptable. The two sides
    // of the cursor are normalised apart, and the new length of the left side is the new cursor
    // position: with a dropped control character between 8 and 1 and the cursor after the 1,
    // position 3 becomes 2.
    State validate(QString& input, int& pos) const override {
        const qsizetype cursor = std::clamp<qsizetype>(pos, 0, input.size());
        const QString before = pc::NormaliseTabText(QStringView(input).first(cursor));
        input = before + pc::NormaliseTabText(QStringView(input).sliced(cursor));
        pos = static_cast<int>(before.size());
        return Acceptable;
    }
};

}  // namespace

PrinterCustomTab::PrinterCustomTab(PrnCustomForm& form, PrnCustomList& list, QWidget* parent)
    : QWidget(parent), m_form(form), m_list(list) {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTabPC"));
    // Every page caption stays readable: the pages take the width their captions need and the
    // list beside them the rest, also when management mode shows the list's editing buttons.
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    std::array<QGridLayout*, 6> grids{};
    for (int t = 0; t < 6; ++t) {
        auto* page = new QWidget(tabs);
        page->setObjectName(Indexed("SSTabPCPage", t));
        grids[static_cast<std::size_t>(t)] = new QGridLayout(page);
        tabs->addTab(page, QString());
    }

    for (int n = 0; n < pc::kGroupCount; ++n) {
        const pc::Group& group = pc::GroupAt(n);
        QGridLayout* grid = grids[static_cast<std::size_t>(group.subTab)];
        QWidget* page = tabs->widget(group.subTab);
        // Read before anything is added for this group, so the caption, controls and button share
        // one new row below the earlier ones.
        const int row = grid->rowCount();
        auto* caption = new QLabel(page);
        caption->setObjectName(Indexed("LblPCComment", n));
        caption->setToolTip(QString::fromLatin1(group.tooltip));
        grid->addWidget(caption, row, 0);
        auto* controls = new QHBoxLayout;
        for (const char* name : group.combos) {
            const QString comboName = QString::fromLatin1(name);
            auto* combo = new QComboBox(page);
            combo->setObjectName(comboName);
            combo->addItems(pc::Items(comboName));
            // Connected after addItems, so filling the list does not count as a choice. It also
            // fires when ShowForm sets an index, which only stores the same value again; -1,
            // nothing selected, leaves the stored index alone.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, comboName](int index) {
                if (index >= 0) {
                    m_form.index.insert(comboName, index);
                }
                // The label is created after this combo box, further down in the same pass, hence
                // the null check.
                if (comboName == QLatin1String("CboPCASB") && m_asb != nullptr) {
                    m_asb->setText(pc::AsbText(index));
                }
            });
            controls->addWidget(combo);
            m_combos.insert(comboName, combo);
        }
        // These numbers are positions in the group table and must move with it: 16 has no lists
        // and takes typed text, 24 adds the underline box to its two lists, and 28 explains its
        // number in a label.
        if (n == 16) {
            m_tabText = new QLineEdit(page);
            m_tabText->setObjectName(QStringLiteral("TxtPCTabPosition"));
            m_tabText->setMaxLength(60);
            m_tabText->setValidator(new TabTextValidator(m_tabText));
            // textEdited reports only the user's edits, so setText in ShowForm does not write back
            // into the form.
            connect(m_tabText, &QLineEdit::textEdited, this,
                    [this](const QString& text) { m_form.tabText = text; });
            controls->addWidget(m_tabText);
        } else if (n == 24) {
            m_kanjiUnderline = new QCheckBox(page);
            m_kanjiUnderline->setObjectName(QStringLiteral("ChkPCKnjULine"));
            connect(m_kanjiUnderline, &QCheckBox::toggled, this,
                    [this](bool on) { m_form.kanjiUnderline = on; });
            controls->addWidget(m_kanjiUnderline);
        } else if (n == 28) {
            m_asb = new QLabel(page);
            m_asb->setObjectName(QStringLiteral("LblPCASB"));
            controls->addWidget(m_asb);
        }
        controls->addStretch(1);
        grid->addLayout(controls, row, 1);
        auto* press = new QPushButton(page);
        press->setObjectName(Indexed("CmdPCListSet", n));
        press->setFixedWidth(28);
        // Only the group number goes out. The receiver finds the chosen values in the form, which
        // the handlers above keep current.
        connect(press, &QPushButton::clicked, this, [this, n] { Q_EMIT GroupPressed(n); });
        grid->addWidget(press, row, 2);
    }
    auto* clearPrinter = new QPushButton(tabs->widget(0));
    clearPrinter->setObjectName(QStringLiteral("CmdInitCommand"));
    clearPrinter->setToolTip(QStringLiteral("ESC+@"));
    connect(clearPrinter, &QPushButton::clicked, this,
            [this] { Q_EMIT CommandClicked(ListCommand::ClearPrinter); });
    grids[0]->addWidget(clearPrinter, grids[0]->rowCount(), 1, Qt::AlignLeft);
    for (QGridLayout* grid : grids) {
        // The empty row after the last one takes the spare height and keeps the groups together at
        // the top.
        grid->setRowStretch(grid->rowCount(), 1);
        grid->setColumnStretch(1, 1);
    }

    auto* legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("LblPCInvalidValid"));

    m_entries = new QListWidget(this);
    m_entries->setObjectName(QStringLiteral("LstPrnCustom"));
    // A selection by mouse or keys; ShowList's own changes are not the user's.
    connect(m_entries, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            Q_EMIT EntrySelected(row);
        }
    });
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("LblPCCount"));
    m_command = new QLabel(this);
    m_command->setObjectName(QStringLiteral("LblPCCmds"));
    m_command->setWordWrap(true);

    auto* editing = new QHBoxLayout;
    auto* registering = new QVBoxLayout;
    for (const ButtonSpec& spec : kListButtons) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setToolTip(QString::fromLatin1(spec.tooltip));
        const ListCommand command = spec.command;
        connect(button, &QPushButton::clicked, this,
                [this, command] { Q_EMIT CommandClicked(command); });
        m_buttons.insert(command, button);
        // Relies on the declaration order of ListCommand: Up to Send go into the row under the
        // list, the later ones into the column below it. A new enumerator placed before Send would
        // land in the row.
        if (command <= ListCommand::Send) {
            editing->addWidget(button);
        } else {
            registering->addWidget(button);
        }
    }

    m_preview = new QPushButton(this);
    m_preview->setObjectName(QStringLiteral("CmdPCPreview"));
    m_preview->setText(QStringLiteral("Preview ..."));
    m_preview->setToolTip(QStringLiteral("The list printed on the emulator's paper"));
    // The dialog is created on the first press and then kept, so later presses refresh it. Passing
    // japanese here and not in the constructor lets the owner set it after the tab is built.
    connect(m_preview, &QPushButton::clicked, this, [this] {
        if (m_previewDialog == nullptr) {
            m_previewDialog = new DlgPreview(
                [this] {
                    preview::PreviewInput input;
                    for (int i = 0; i < m_list.Count(); ++i) {
                        input.commands.push_back(m_list.Command(i));
                    }
                    return input;
                },
                japanese, this);
        } else {
            m_previewDialog->Refresh();
        }
        m_previewDialog->show();
        m_previewDialog->raise();
    });
    registering->addWidget(m_preview);
    // The preview follows the list while it is shown.
    connect(&m_list, &PrnCustomList::Changed, this, [this] {
        // Changes made while the dialog is hidden are skipped; the next press of the preview
        // button catches up through Refresh.
        if (m_previewDialog != nullptr && m_previewDialog->isVisible()) {
            m_previewDialog->Refresh();
        }
    });

    auto* side = new QVBoxLayout;
    side->addWidget(legend);
    side->addWidget(m_entries, 1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(m_count);
    counts->addWidget(m_command, 1);
    side->addLayout(counts);
    side->addLayout(editing);
    side->addLayout(registering);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tabs, 3);
    layout->addLayout(side, 2);

    connect(&m_form, &PrnCustomForm::Changed, this, &PrinterCustomTab::ShowForm);
    connect(&m_list, &PrnCustomList::Changed, this, &PrinterCustomTab::ShowList);
    // Fills the controls once by hand, since a Changed signal sent before the connections above
    // was not seen.
    ShowForm();
    ShowList();
}

// Copies the whole form into the controls. The combo box and check box handlers run during this
// and store the values just read, without emitting Changed, so it does not call itself again.
void PrinterCustomTab::ShowForm() {
    for (auto it = m_combos.begin(); it != m_combos.end(); ++it) {
        it.value()->setCurrentIndex(m_form.Index(it.key()));
    }
    // Typing stops at 60 characters, but a list read from a file may be longer (29 two-digit
    // positions): the box shows it whole rather than cutting it.
    m_tabText->setMaxLength(std::max(60, static_cast<int>(m_form.tabText.size())));
    // Must follow setMaxLength, because setText cuts the text to the limit in force. 29 two-digit
    // positions with 28 commas need 86 characters; a shorter text brings the limit back to 60.
    m_tabText->setText(m_form.tabText);
    m_kanjiUnderline->setChecked(m_form.kanjiUnderline);
    // Set directly because the combo box stays silent when its index does not change, as at the
    // first call with index 0.
    m_asb->setText(pc::AsbText(m_form.Index(QStringLiteral("CboPCASB"))));
}

void PrinterCustomTab::ShowList() {
    // Holds until the end of the function, so clearing and refilling the list and restoring its
    // row send no EntrySelected. It silences only the widget's own signals; its model still tells
    // the view to redraw.
    const QSignalBlocker quiet(m_entries);
    m_entries->clear();
    m_entries->addItems(m_list.Lines());
    // Comes after the lines are back, since clear() also drops the current row.
    m_entries->setCurrentRow(m_list.Selected());
    m_count->setText(m_list.CountText());
    m_command->setText(m_list.commandText);
    m_command->setVisible(m_list.commandShown);
    m_buttons[ListCommand::Up]->setEnabled(m_list.upEnabled);
    m_buttons[ListCommand::Down]->setEnabled(m_list.downEnabled);
    m_buttons[ListCommand::Delete]->setEnabled(m_list.deleteEnabled);
    for (const ListCommand command : {ListCommand::Up, ListCommand::Down, ListCommand::Delete}) {
        m_buttons[command]->setVisible(m_list.editShown);
    }
    // Clear can be shown without the other editing buttons, so it is left out of the loop above.
    m_buttons[ListCommand::Clear]->setVisible(m_list.editShown || m_list.clearShown);
    m_buttons[ListCommand::Send]->setVisible(m_list.sendShown);
}
