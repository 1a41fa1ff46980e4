#pragma once

class CustomizedValueLists;
class PrnCustomForm;
class PrnCustomList;
class Session;

namespace pc {
struct Entry;
}

// The Printer Customization tab's operations: the ">" of each group, the list's buttons,
// sending, and registering the power-on setting (GS ( M).
class PrnCustomOperations {
public:
    // `registerBoxes`, when given, are reset with the printer customization values.
    PrnCustomOperations(Session& session, PrnCustomForm& form, PrnCustomList& list,
                        CustomizedValueLists* registerBoxes = nullptr);

    // ">" of group `n` (0 to 34): the value stored, the entry built and added; in direct mode
    // (the Send button hidden) its command is sent first.
    void PressGroup(int n);
    void AddPrnCustomEntry(const pc::Entry& entry);

    void ResetPrnCustomValues();
    void ShowPrnCustomValues();

    // The list's buttons.
    void Select(int index);
    void Move(int step);
    void Delete();
    void Clear();
    void Send();
    void RegisterInitial();  // "Register and Initial set"
    void ReturnInitial();    // "Return to Initial set"
    // "Return to Initial set" within a replay that made its model check already: no question,
    // no window of its own.
    void ReturnInitialInReplay();
    void ClearPrinter();  // "Clear Printer  >"
    void InitialView();

private:
    [[nodiscard]] bool DirectMode() const;

    Session& m_session;
    PrnCustomForm& m_form;
    PrnCustomList& m_list;
    CustomizedValueLists* m_registerBoxes;
};
