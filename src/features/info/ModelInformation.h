#pragma once

#include <QString>
#include <optional>

class ModelInfoDisplay;
class Session;

// The Model Information tab's operations: who the printer is (GS I).
class ModelInformation {
public:
    ModelInformation(Session& session, ModelInfoDisplay& display);

    // "Get Information": every identity query in turn, 100 ms for each answer.
    void GetInformation();
    // Whether the last "Get Information" found the VK-M260 and had a reply of its valid form
    // to every query it made (the labels show "ERR" or raw digits for the others).
    [[nodiscard]] bool EveryReplyValid() const { return m_everyReplyValid; }

    // Bit 0 of `mask` empties the value labels, hides the DIP switch marks and sets the
    // switch tooltips to their prefixes in the current language.
    void ClearModelInfo(int mask);

private:
    // What came back for one query: its digits, and whether they are exactly one reply of the
    // query's form (anything else is not its answer, whatever it looks like).
    struct Reply {
        QString digits;
        bool whole = false;
    };

    // Sends GS I n and returns what came back; nothing once the link has failed.
    std::optional<Reply> Query(quint8 n);
    void Step();

    Session& m_session;
    ModelInfoDisplay& m_display;
    int m_progress = 0;
    bool m_everyReplyValid = false;
};
