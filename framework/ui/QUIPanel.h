// QUIPanel: the base of every screen. Lifecycle: Init once after creation, Enter every time
// the panel is shown or uncovered, Exit every time it is closed or covered by a window, End
// never (panels live for the process).
#pragma once

#include "framework/ui/QUIBase.h"

class QUIPanel : public QUIBase {
public:
    /// Once, right after the panel is created from its template: find widgets, bind
    /// buttons, subscribe to events.
    virtual void Init() = 0;
    /// Never called by the panel manager; panels implement it empty.
    virtual void End() = 0;
    /// Shows the panel (activates its object). Overrides call this and refresh what they show.
    virtual void Enter();
    /// Hides the panel (deactivates its object, which ends its routines). Overrides call this.
    virtual void Exit();

protected:
    QUIPanel() = default;
    QUIPanel(const QUIPanel& o) : QUIBase(o) {}
};
