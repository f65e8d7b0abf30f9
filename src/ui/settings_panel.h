#pragma once
// The settings pop-up: sound and vibration toggles that take effect at once and persist, and
// the privacy-policy link. The link's address comes from the app settings file only. While open
// it is modal: Backdrop, a screen-wide element that takes taps, shields everything behind it.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Image;
class Label;
class RectTransform;
}  // namespace engine

class SettingsPanel : public engine::Component {
 public:
  engine::Ref<engine::Image> SoundButton;
  engine::Ref<engine::Image> VibrationButton;
  engine::Ref<engine::RectTransform> SettingsContainer;
  engine::Ref<engine::GameObject> Backdrop;  // shown from Show() to Close()
  std::string OnSprite = "icon:toggle_on";
  std::string OffSprite = "icon:toggle_off";
  engine::Ref<engine::Label> SoundText;
  engine::Ref<engine::Label> VibrationText;
  // Asset holding {"privacyPolicyUrl": ...}: an http(s) address, or a page the game ships given
  // relative to the asset folder ("legal/privacy.html"), opened in the browser.
  std::string AppSettingsFile = "settings/app";

  void InitPanel();
  void Show();
  void Close();
  // Between Show() and Close(). (The panel's object is active from the start, its box shrunk to
  // nothing, so that its start-up step applies the stored settings.)
  [[nodiscard]] bool IsOpen() const { return m_Open; }
  [[nodiscard]] bool SoundOn() const { return mSoundOn; }
  void SetSoundOn(bool v);
  [[nodiscard]] bool VibrationOn() const { return mVibrationOn; }
  void SetVibrationOn(bool v);
  void OnSoundClicked() { SetSoundOn(!SoundOn()); }
  void OnVibrationClicked() { SetVibrationOn(!VibrationOn()); }
  void ReadSoundPrefs();
  void ReadVibrationPrefs();
  void PrivacyUrl();

  void OnStart() override;

 private:
  void Paint(engine::Image* button, engine::Label* text, bool on) const;
  bool mSoundOn = true;
  bool mVibrationOn = true;
  bool m_Open = false;
};
PP_COMPONENT_TYPE(SettingsPanel);
