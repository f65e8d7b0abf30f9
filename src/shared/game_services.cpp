/*
 * Holds the one services table bound to the game and relays its configuration-loaded event to a
 * process-wide one, so subscribers there survive a change of table.
 */
#include "shared/game_services.h"

#include <cassert>

#include "engine/scene/services.h"
#include "engine/services/remote_config.h"

namespace {

struct Binding {
  engine::Services* services = nullptr;
  engine::RemoteConfigLoadedEvent::Token relay = 0;  // on the bound table's loaded event
};

Binding& Bound() {
  static Binding binding;
  return binding;
}

}  // namespace

engine::Services& GameServices() {
  assert(Bound().services && "no services table is bound to the game");
  return *Bound().services;
}

engine::Services* GameServicesOrNull() { return Bound().services; }

engine::Services* BindGameServices(engine::Services* services) {
  Binding& b = Bound();
  engine::Services* previous = b.services;
  // The token is only valid on the old table's event, so it is removed before the table is
  // swapped; that table must still be alive here.
  if (previous && previous->remoteConfigLoaded) previous->remoteConfigLoaded->Remove(b.relay);
  b.services = services;
  b.relay = 0;
  if (services && services->remoteConfigLoaded)
    b.relay = services->remoteConfigLoaded->Add([] { GameRemoteConfigLoaded().Raise(); });
  return previous;
}

engine::RemoteConfigLoadedEvent& GameRemoteConfigLoaded() {
  static engine::RemoteConfigLoadedEvent event;
  return event;
}
