#pragma once
// The settings pop-up: sound and vibration toggles that take effect at once and persist, and
// the privacy-policy link. The link's address comes from the app settings file only.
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
  std::string OnSprite = "icon:toggle_on";
  std::string OffSprite = "icon:toggle_off";
  engine::Ref<engine::Label> SoundText;
  engine::Ref<engine::Label> VibrationText;
  // Asset holding {"privacyPolicyUrl": "https://..."}.
  std::string AppSettingsFile = "settings/app";

  void InitPanel();
  void Show();
  void Close();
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
};
