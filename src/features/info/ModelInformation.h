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

    // Bit 0 of `mask` empties the value labels, hides the DIP switch marks and sets the
    // switch tooltips to their prefixes in the current language.
    void ClearModelInfo(int mask);

private:
    // Sends GS I n and returns what came back; nothing once the link has failed.
    std::optional<QString> Query(quint8 n);
    void Step();

    Session& m_session;
    ModelInfoDisplay& m_display;
    int m_progress = 0;
};
