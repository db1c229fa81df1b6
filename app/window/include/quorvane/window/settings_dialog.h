// The settings dialog, opened by 设置: the cookie (a box that takes what people paste, a 清除
// button and a note on where to copy it from), the picture folder (with 选择…), the proxy, the
// user agent, the video choice, 监视剪贴板 and the choices for saving the whole note; 确定 and
// 取消. It shows the settings it was made with and gives back what the user chose; keeping them is
// the window's part.
#pragma once

#include <QDialog>

#include "quorvane/settings/settings.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // defaultFolder: where pictures go when no folder is chosen (shown as the folder box's hint).
  SettingsDialog(const Settings& settings, const QString& defaultFolder, QWidget* parent);

  // The settings as the dialog shows them: the cookie made one Cookie line (NormalizeCookie),
  // the texts trimmed of blanks around them.
  Settings Chosen() const;

  // The controls, for tests.
  QPlainTextEdit* CookieBox() const { return cookie_; }
  QPushButton* ClearCookieButton() const { return clearCookie_; }
  QLineEdit* FolderBox() const { return folder_; }
  QPushButton* ChooseFolderButton() const { return chooseFolder_; }
  QLineEdit* ProxyBox() const { return proxy_; }
  QLineEdit* AgentBox() const { return agent_; }
  QComboBox* VideoBox() const { return video_; }
  QCheckBox* ClipboardBox() const { return clipboard_; }
  QCheckBox* InfoBox() const { return info_; }
  QLineEdit* NameBox() const { return name_; }
  QComboBox* FoldersBox() const { return folders_; }
  QCheckBox* SkipSavedBox() const { return skipSaved_; }
  QCheckBox* PublishTimesBox() const { return publishTimes_; }
  QDialogButtonBox* Buttons() const { return buttons_; }

 private:
  void ChooseFolder();

  QPlainTextEdit* cookie_;
  QPushButton* clearCookie_;
  QLineEdit* folder_;
  QPushButton* chooseFolder_;
  QLineEdit* proxy_;
  QLineEdit* agent_;
  QComboBox* video_;
  QCheckBox* clipboard_;
  QCheckBox* info_;
  QLineEdit* name_;
  QComboBox* folders_;
  QCheckBox* skipSaved_;
  QCheckBox* publishTimes_;
  QDialogButtonBox* buttons_;
};

}  // namespace quorvane
