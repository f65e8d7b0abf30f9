#include "ui/save_notice.h"

#include "engine/scene/game_object.h"
#include "engine/serial/type_registry.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "shared/registry.h"

void SaveNotice::OnUpdate() {
  if (!m_Shown) {
    if (!Registry::SaveFailing()) return;
    m_Shown = true;
    m_Left = kShowSeconds;
    if (engine::GameObject* notice = Notice.Get()) notice->SetActive(true);
    return;
  }
  if (m_Left <= 0.0f) return;
  // Real time: the aim's slow motion must not keep the notice up for half a minute.
  m_Left -= GetWorld().GetTime().UnscaledDeltaTime();
  if (m_Left <= 0.0f)
    if (engine::GameObject* notice = Notice.Get()) notice->SetActive(false);
}

PP_COMPONENT_TYPE(SaveNotice) { t.Field("Notice", &SaveNotice::Notice); }
