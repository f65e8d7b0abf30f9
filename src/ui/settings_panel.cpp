/*
 * Runs the settings pop-up: opening and closing, the two switches and the privacy link. Each
 * setter updates its member, the button's look and the registry, and the sound one also the master
 * volume, so start-up, clicks and re-reads of the stored values share one path. The privacy link
 * is read from a JSON asset on each call and goes either to the URL opener or, after path checks,
 * to a shipped page.
 */
#include "ui/settings_panel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"
#include "engine/services/app_settings.h"
#include "engine/services/audio.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "shared/registry.h"

void SettingsPanel::InitPanel() {
  if (engine::RectTransform* box = SettingsContainer.Get()) box->GetTransform().SetLocalScale(glm::vec3(0.0f));
  if (engine::GameObject* backdrop = Backdrop.Get()) backdrop->SetActive(false);
  m_Open = false;
}

void SettingsPanel::OnStart() {
  // Going through the setters brings the buttons and the volume in line with the stored values; it
  // also stores the same values again.
  SetVibrationOn(Registry::VibrationEnabled());
  SetSoundOn(Registry::SoundEnabled());
}

void SettingsPanel::Show() {
  Object().SetActive(true);
  if (engine::GameObject* backdrop = Backdrop.Get()) backdrop->SetActive(true);
  m_Open = true;
  if (engine::RectTransform* box = SettingsContainer.Get()) {
    engine::Transform& t = box->GetTransform();
    // Back to zero so the pop starts from nothing even when the panel is already open.
    t.SetLocalScale(glm::vec3(0.0f));
    engine::DOScale(t, glm::vec3(1.0f), 0.3f).SetEase(engine::Ease::OutBack);
  }
}

void SettingsPanel::Close() {
  // The whole object goes inactive here, unlike in InitPanel, so Show has to activate it again.
  Object().SetActive(false);
  if (engine::GameObject* backdrop = Backdrop.Get()) backdrop->SetActive(false);
  m_Open = false;
  if (engine::RectTransform* box = SettingsContainer.Get()) box->GetTransform().SetLocalScale(glm::vec3(0.0f));
}

void SettingsPanel::Paint(engine::Image* button, engine::Label* text, bool on) const {
  // Either pointer may be null; the other element is still updated.
  if (button) button->Sprite = on ? OnSprite : OffSprite;
  if (text) text->Text = on ? "ON" : "OFF";
}

void SettingsPanel::SetSoundOn(bool v) {
  mSoundOn = v;
  Paint(SoundButton.Get(), SoundText.Get(), v);
  GetWorld().Services().audio->SetMasterVolume(v ? 1.0f : 0.0f);
  Registry::SetSoundEnabled(v);
}

void SettingsPanel::SetVibrationOn(bool v) {
  mVibrationOn = v;
  Paint(VibrationButton.Get(), VibrationText.Get(), v);
  Registry::SetVibrationEnabled(v);
}

void SettingsPanel::ReadSoundPrefs() { SetSoundOn(Registry::SoundEnabled()); }
void SettingsPanel::ReadVibrationPrefs() { SetVibrationOn(Registry::VibrationEnabled()); }

void SettingsPanel::PrivacyUrl() {
  std::string error;
  const auto text = GetWorld().Resources().ReadText(AppSettingsFile, &error);
  // Resolved only to name the file in the error messages.
  const std::string file = GetWorld().Resources().Resolve(AppSettingsFile).string();
  if (!text) {
    engine::Log::Errorf("{}: {}", file, error);
    return;
  }
  // The false turns off exceptions: malformed JSON gives a discarded value, which the is_object
  // test below rejects along with arrays and plain values.
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object() || !doc.contains("privacyPolicyUrl") || !doc["privacyPolicyUrl"].is_string()) {
    engine::Log::Errorf("{}: /privacyPolicyUrl: expected a string with the privacy-policy address", file);
    return;
  }
  const std::string address = doc["privacyPolicyUrl"].get<std::string>();
  // A web address goes to the browser as it is (OpenURL accepts only http:// and https://).
  if (address.find("://") != std::string::npos) {
    GetWorld().Services().appSettings->OpenURL(address);
    return;
  }
  // Anything else names a page the game ships: a file in its asset folder, never outside it.
  const std::filesystem::path page(address);
  // Any ".." part is refused, even where the path would end up inside: "legal/../privacy.html"
  // fails, "legal/privacy.html" passes. The root-name test catches Windows forms such as
  // "C:page.html", which count as relative.
  const bool inside = !address.empty() && page.is_relative() && !page.has_root_name() &&
                      std::none_of(page.begin(), page.end(), [](const std::filesystem::path& part) { return part == ".."; });
  std::error_code ec;
  // Joining an absolute path would replace the root, so the result is used only once inside has
  // been found true.
  const std::filesystem::path shipped = GetWorld().Resources().Root() / page;
  // The error_code overload returns false on a failed lookup instead of throwing, so that case
  // ends in the same message.
  if (!inside || !std::filesystem::is_regular_file(shipped, ec)) {
    engine::Log::Errorf("{}: /privacyPolicyUrl: \"{}\" is neither an http(s) address nor a page in the game's assets", file,
                        address.substr(0, 200));
    return;
  }
  GetWorld().Services().appSettings->OpenLocalPage(shipped);
}

PP_COMPONENT_TYPE(SettingsPanel) {
  t.Field("SoundButton", &SettingsPanel::SoundButton);
  t.Field("VibrationButton", &SettingsPanel::VibrationButton);
  t.Field("SettingsContainer", &SettingsPanel::SettingsContainer);
  t.Field("Backdrop", &SettingsPanel::Backdrop);
  t.Field("OnSprite", &SettingsPanel::OnSprite);
  t.Field("OffSprite", &SettingsPanel::OffSprite);
  t.Field("SoundText", &SettingsPanel::SoundText);
  t.Field("VibrationText", &SettingsPanel::VibrationText);
  t.Field("AppSettingsFile", &SettingsPanel::AppSettingsFile);
  t.Method("OnSoundClicked", &SettingsPanel::OnSoundClicked);
  t.Method("OnVibrationClicked", &SettingsPanel::OnVibrationClicked);
  t.Method("PrivacyUrl", &SettingsPanel::PrivacyUrl);
}
