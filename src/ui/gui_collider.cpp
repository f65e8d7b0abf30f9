/*
 * Registers the collider with engine::Graphic as its base, adding no fields of its own.
 */
#include "ui/gui_collider.h"

#include "engine/serial/type_registry.h"

PP_COMPONENT_TYPE(GuiCollider) { t.Base<engine::Graphic>(); }
