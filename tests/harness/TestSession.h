#pragma once

#include <memory>
#include <utility>

#include "core/AppState.h"
#include "harness/EmulatorLink.h"
#include "harness/ScriptedUserPort.h"
#include "harness/VirtualClock.h"
#include "link/LinkDispatcher.h"
#include "session/Session.h"
#include "sim/Vkm260Engine.h"

// A session as operations run in tests: virtual time, a scripted user, and the emulator behind
// an open serial link.
struct TestSession {
    AppState state;
    VirtualClock clock;
    ScriptedUserPort ui;
    Session session{state, clock, ui};
    Vkm260Engine engine;
    EmulatorLink* link = nullptr;

    TestSession() {
        engine.SetTimeSource([this] { return clock.NowMs(); });
        auto emulator = std::make_unique<EmulatorLink>(session, engine);
        link = emulator.get();
        session.links.InstallLink(InterfaceKind::Serial, std::move(emulator));
        session.links.SetLinkOpen(true);
        state.LinkError = false;
    }

    // Puts a link of type L (made with the session and `args`) in place of the one for `kind`.
    template <typename L, typename... Args>
    L& Install(InterfaceKind kind = InterfaceKind::Serial, Args&&... args) {
        auto owned = std::make_unique<L>(session, std::forward<Args>(args)...);
        L& installed = *owned;
        session.links.InstallLink(kind, std::move(owned));
        return installed;
    }
};
