/*
 * Connects the File menu's actions to a CustomizationFiles object and keeps the menu in step with
 * it. Save, open and history clicks go through m_context.run, while clearing the history calls
 * m_files directly. In return MenuChanged leads to ShowMenu, which reads the save state, the
 * captions and the history count afresh. After a file is opened, the report of the last run is put
 * on the status line.
 */
#include "features/files/FilesFeature.h"

#include <QAction>
#include <QFileInfo>
#include <utility>

#include "session/Session.h"

namespace {

// Builds the name under which a history action is looked up: index 0 gives "MnuFileHistory(0)".
QString HistoryItem(int index) {
    return QStringLiteral("MnuFileHistory(") + QString::number(index) + QLatin1Char(')');
}

}  // namespace

FilesFeature::FilesFeature(const FeatureContext& context, MemorySwitchOperations& memsw,
                           CustomizedValueOperations& cv, CustomizedValueLists& cvLists,
                           PrnCustomOperations& pc, PrnCustomList& pcList)
    : m_context(context), m_files(m_context.session, memsw, cv, cvLists, pc, pcList) {
    const std::pair<const char*, void (CustomizationFiles::*)()> fileItems[] = {
        {"MnuFileSaveNew", &CustomizationFiles::SaveAs},
        {"MnuFileSave", &CustomizationFiles::Save},
        {"MnuFileOpen", &CustomizationFiles::Open},
    };
    for (const auto& [name, handler] : fileItems) {
        connect(m_context.action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] {
                    m_context.run([this, handler] {
                        (m_files.*handler)();
                        // Only opening a file replays registrations, so after the two save
                        // handlers there is no run to report.
                        if (handler == &CustomizationFiles::Open) {
                            ShowAutoRegistrationStatus();
                        }
                    });
                });
    }
    for (int i = 0; i < kHistoryCapacity; ++i) {
        connect(m_context.action(HistoryItem(i)), &QAction::triggered, this, [this, i] {
            m_context.run([this, i] {
                m_files.OpenHistory(i);
                ShowAutoRegistrationStatus();
            });
        });
    }
    connect(&m_files, &CustomizationFiles::MenuChanged, this, &FilesFeature::ShowMenu);
    connect(m_context.action(QStringLiteral("MnuSetHistFileClear")), &QAction::triggered, this,
            [this] { m_files.ClearHistory(); });
}

void FilesFeature::ResetMenu() {
    m_context.action(QStringLiteral("MnuFileSave"))->setEnabled(false);
    m_context.action(QStringLiteral("MnuSepaFHist"))->setVisible(false);
    // Goes over the full capacity, not the current count, so that no entry stays visible.
    for (int i = 0; i < kHistoryCapacity; ++i) {
        m_context.action(HistoryItem(i))->setVisible(false);
    }
}

void FilesFeature::ShowMenu() {
    const AppState& state = m_context.session.state;
    m_context.action(QStringLiteral("MnuFileSave"))->setEnabled(m_files.SaveEnabled());
    m_context.action(QStringLiteral("MnuSepaFHist"))->setVisible(state.HistoryCount > 0);
    for (int i = 0; i < kHistoryCapacity; ++i) {
        QAction* entry = m_context.action(HistoryItem(i));
        const QString& caption = m_files.HistoryCaptions()[static_cast<std::size_t>(i)];
        // An entry without a caption keeps its former text; whether it shows depends on
        // HistoryCount alone. With a count of 2, entries 0 and 1 show and the others are hidden.
        if (!caption.isEmpty()) {
            entry->setText(caption);
        }
        entry->setVisible(i < state.HistoryCount);
    }
}

void FilesFeature::ShowAutoRegistrationStatus() {
    Session& session = m_context.session;
    const AutoRegistrationReport& run = m_files.LastRun();
    // A declined run, or a file that ran no step, leaves the status line as it was.
    if (run.declined || run.steps.empty()) {
        return;
    }
    const QString file = QFileInfo(session.state.CurrentFile).fileName();
    session.ui.ShowStatus(
        (run.completed
             ? session.Text("自動登録が完了しました: ", "Auto registration completed: ")
             : session.Text("自動登録は完了していません: ", "Auto registration not completed: ")) +
        file);
}
