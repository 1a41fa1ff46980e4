/*
 * Builds a page of three inner tabs of lists and keeps it in step with a CustomizedValueLists
 * model in both directions. A selection or a clicked register box writes straight into the model,
 * and the model's Changed signal runs ShowLists, which sets the widgets from it. Button presses
 * are only passed on as CommandClicked numbers. The widgets get object names but no captions, and
 * the constructor finds its own buttons by those names.
 */
#include "features/custom_values/CustomizedValueTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "features/custom_values/CustomizedValueCodec.h"
#include "features/custom_values/CustomizedValueLists.h"

namespace {

QString Indexed(const char* name, int index) {
    return QString::fromLatin1(name) + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

QPushButton* Command(const QString& name, const char* tooltip, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(QString::fromLatin1(tooltip));
    return button;
}

}  // namespace

// The lists are kept by reference and written to from the widgets' signals, so they must outlive
// the tab.
CustomizedValueTab::CustomizedValueTab(CustomizedValueLists& lists, QWidget* parent)
    : QWidget(parent), m_lists(lists) {
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTabCV"));
    std::array<QGridLayout*, 3> grids{};
    for (int t = 0; t < 3; ++t) {
        auto* page = new QWidget(tabs);
        page->setObjectName(Indexed("SSTabCVPage", t));
        grids[static_cast<std::size_t>(t)] = new QGridLayout(page);
        auto* function = new QLabel(page);
        function->setObjectName(Indexed("LblCVFnction", t));
        grids[static_cast<std::size_t>(t)]->addWidget(function, 0, 2, Qt::AlignRight);
        tabs->addTab(page, QString());
    }

    const auto values = cv::Values();
    // Row 0 of each page holds the function label, so lists start at row 1. After the loop each
    // count is the first free row, where the register box goes: a page with four lists ends at 5.
    std::array<int, 3> rows{1, 1, 1};
    for (int i = 0; i < int(values.size()); ++i) {
        const cv::Value& value = values[static_cast<std::size_t>(i)];
        // Groups must be numbered 1 to 3, so that group 2 gives tab 1; a fourth would index past
        // grids.
        const int tab = static_cast<int>(value.group) - 1;
        QGridLayout* grid = grids[static_cast<std::size_t>(tab)];
        QWidget* page = tabs->widget(tab);
        auto* caption = new QLabel(page);
        caption->setObjectName(Indexed("LblCVComment", i));
        caption->setToolTip(QStringLiteral("a=") + QString::number(value.number));
        auto* combo = new QComboBox(page);
        combo->setObjectName(QString::fromLatin1(value.list));
        // The items go in before the signal is connected. Filling an empty combo box selects its
        // first item, and that 0 would otherwise overwrite the index in the model.
        combo->addItems(cv::ListItems(i));
        // The list's selection is the model's, whoever set it.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, i](int index) {
            // A combo box reports -1 when nothing is selected, which is no index into the list and
            // leaves the model as it was.
            if (index >= 0) {
                m_lists.index[static_cast<std::size_t>(i)] = index;
            }
        });
        const int row = rows[static_cast<std::size_t>(tab)]++;
        grid->addWidget(caption, row, 0);
        grid->addWidget(combo, row, 1);
        // ShowLists uses all 19 pointers unchecked, so cv::Values() must supply exactly that many
        // values.
        m_combos[static_cast<std::size_t>(i)] = combo;
        if (value.number == 0xD1 && value.group == cv::Group::User) {
            // The second colour density is shown, read and registered, never chosen here.
            caption->setEnabled(false);
            combo->setEnabled(false);
        }
    }
    // Connected after the loop's own handler, and Qt calls slots in the order of connection, so
    // the model already holds the new density when DensityChanged goes out.
    connect(m_combos[0], &QComboBox::currentIndexChanged, this,
            &CustomizedValueTab::DensityChanged);

    QWidget* userPage = tabs->widget(0);
    m_densityPaper = new QLabel(userPage);
    m_densityPaper->setObjectName(QStringLiteral("LblCVDensityPaper"));
    grids[0]->addWidget(m_densityPaper, 1, 2);
    m_registerUser = new QCheckBox(userPage);
    m_registerUser->setObjectName(QStringLiteral("ChkCVRegist"));
    grids[0]->addWidget(m_registerUser, rows[0], 0);
    grids[0]->addWidget(Command(Indexed("CmdCV", 3), "Initial Customization value set", userPage),
                        rows[0], 1);

    QWidget* serialPage = tabs->widget(1);
    m_registerSerial = new QCheckBox(serialPage);
    m_registerSerial->setObjectName(QStringLiteral("ChkCVRegistIF"));
    grids[1]->addWidget(m_registerSerial, rows[1], 0);
    grids[1]->addWidget(Command(Indexed("CmdCV", 4), "Initial I/F value set", serialPage), rows[1],
                        1);

    m_registerSpecial = new QCheckBox(tabs->widget(2));
    m_registerSpecial->setObjectName(QStringLiteral("ChkCVRegistSpecial"));
    grids[2]->addWidget(m_registerSpecial, rows[2], 0);
    for (QGridLayout* grid : grids) {
        grid->setRowStretch(grid->rowCount(), 1);
        grid->setColumnStretch(3, 1);
    }

    // clicked comes from the user and not from setChecked, so ShowLists can set the boxes without
    // writing back into the model.
    connect(m_registerUser, &QCheckBox::clicked, this,
            [this](bool on) { m_lists.registerUser = on; });
    connect(m_registerSerial, &QCheckBox::clicked, this,
            [this](bool on) { m_lists.registerSerial = on; });
    connect(m_registerSpecial, &QCheckBox::clicked, this,
            [this](bool on) { m_lists.registerSpecial = on; });

    auto* commands = new QHBoxLayout;
    constexpr const char* kTooltips[3] = {"Initial value", "Receiving Customized value",
                                          "Registering Customized value"};
    for (int i = 0; i < 3; ++i) {
        commands->addWidget(Command(Indexed("CmdCV", i), kTooltips[i], this));
    }
    commands->addStretch(1);
    commands->addWidget(Command(QStringLiteral("CmdAllPrinterInit"), "All Initial set", this));
    for (int i = 0; i < 5; ++i) {
        // The search goes down through all children, so it also finds CmdCV(3) and CmdCV(4) on the
        // inner pages; all five must exist by now.
        auto* button = findChild<QPushButton*>(Indexed("CmdCV", i));
        connect(button, &QPushButton::clicked, this, [this, i] { Q_EMIT CommandClicked(i); });
    }
    connect(findChild<QPushButton*>(QStringLiteral("CmdAllPrinterInit")), &QPushButton::clicked,
            this, [this] { Q_EMIT CommandClicked(5); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(commands);

    connect(&m_lists, &CustomizedValueLists::Changed, this, &CustomizedValueTab::ShowLists);
    ShowLists();
}

void CustomizedValueTab::SetDensityPaper(const QString& text) {
    m_densityPaper->setText(text);
}

// Setting a combo box to a different index runs its handler, which stores the same number back. An
// index with no matching item leaves the box unselected and the model untouched.
void CustomizedValueTab::ShowLists() {
    for (std::size_t i = 0; i < m_combos.size(); ++i) {
        m_combos[i]->setCurrentIndex(m_lists.index[i]);
    }
    m_registerUser->setChecked(m_lists.registerUser);
    m_registerSerial->setChecked(m_lists.registerSerial);
    m_registerSpecial->setChecked(m_lists.registerSpecial);
    m_registerSpecial->setEnabled(m_lists.specialEnabled);
}
