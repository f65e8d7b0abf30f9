#include "ui/gui_collider.h"

#include "engine/serial/type_registry.h"

PP_REGISTER_COMPONENT(GuiCollider) { t.Base<engine::Graphic>(); }
