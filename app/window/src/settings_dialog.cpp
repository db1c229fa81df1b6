/*
 * Shows every field of a Settings value in editable widgets and reads them back on request. The
 * constructor fills each widget from the settings it is given. Chosen() builds a new Settings from
 * the widgets' current state, trimming the single-line texts and normalising the cookie. Enum
 * options travel through the combo boxes' item data as ints, so an entry is matched to its stored
 * value by that value, not by its position in the list.
 */
#include "quorvane/window/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "quorvane/settings/cookie_line.h"

namespace quorvane {
namespace {

// Reads the bytes only up to the first NUL, because c_str() hands over a plain C string.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.c_str()); }
// Trims surrounding whitespace before encoding, so a field holding only spaces comes back as an
// empty string.
std::string Utf8(const QString& text) { return text.trimmed().toUtf8().toStdString(); }

}  // namespace

SettingsDialog::SettingsDialog(const Settings& settings, const QString& defaultFolder,
                               QWidget* parent)
    : QDialog(parent) {
  setObjectName("设置");
  setWindowTitle(tr("设置"));

  cookie_ = new QPlainTextEdit(FromUtf8(settings.cookie), this);
  cookie_->setObjectName("cookie");
  cookie_->setTabChangesFocus(true);
  // Four text lines high plus 12 pixels. With a line spacing of 16 pixels this gives 76 pixels.
  cookie_->setFixedHeight(fontMetrics().lineSpacing() * 4 + 12);
  cookie_->setPlaceholderText(QStringLiteral("Cookie: a1=…; web_session=…"));
  clearCookie_ = new QPushButton(tr("清除"), this);
  // Clears the box at once. The settings change only when Chosen() is read afterwards.
  connect(clearCookie_, &QPushButton::clicked, cookie_, &QPlainTextEdit::clear);
  auto* cookieNote = new QLabel(
      tr("在浏览器中登录 www.xiaohongshu.com，按 F12 打开开发者工具：在“网络”中选中笔记页面的请求，"
         "复制请求标头里的 Cookie；或在“应用”→“Cookie”中全选并复制整张表。粘贴到这里即可。"),
      this);
  cookieNote->setWordWrap(true);
  auto* cookieRow = new QHBoxLayout;
  cookieRow->addWidget(cookieNote, 1);
  cookieRow->addWidget(clearCookie_, 0, Qt::AlignTop);
  auto* cookieColumn = new QVBoxLayout;
  cookieColumn->addWidget(cookie_);
  cookieColumn->addLayout(cookieRow);

  folder_ = new QLineEdit(FromUtf8(settings.folder), this);
  // Shows defaultFolder while the field is empty, and ChooseFolder starts browsing there in that
  // case.
  folder_->setPlaceholderText(defaultFolder);
  chooseFolder_ = new QPushButton(tr("选择…"), this);
  connect(chooseFolder_, &QPushButton::clicked, this, &SettingsDialog::ChooseFolder);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(chooseFolder_);

  proxy_ = new QLineEdit(FromUtf8(settings.proxy), this);
  proxy_->setPlaceholderText(tr("不用代理（例如 127.0.0.1:8080）"));
  agent_ = new QLineEdit(FromUtf8(settings.userAgent), this);
  agent_->setPlaceholderText(tr("留空则用内置的浏览器标识"));

  video_ = new QComboBox(this);
  video_->addItem(tr("最高画质"), static_cast<int>(VideoChoice::kBest));
  video_->addItem(tr("优先 H.264"), static_cast<int>(VideoChoice::kPreferH264));
  // A stored value that is not in the list makes findData return -1 and leaves no current item.
  // Chosen() then reads an invalid QVariant, whose toInt() gives 0.
  video_->setCurrentIndex(video_->findData(static_cast<int>(settings.video)));

  clipboard_ = new QCheckBox(tr("监视剪贴板"), this);
  // Only kOn checks the box. Any other stored value shows as unchecked and is written back as
  // kOff.
  clipboard_->setChecked(settings.clipboard == ClipboardWatch::kOn);
  clipboard_->setToolTip(tr("复制的笔记链接或分享文字自动下载，同一篇只下载一次"));

  auto* form = new QFormLayout;
  form->addRow(tr("Cookie："), cookieColumn);
  form->addRow(tr("图片文件夹："), folderRow);
  form->addRow(tr("代理："), proxy_);
  form->addRow(tr("浏览器标识："), agent_);
  form->addRow(tr("视频："), video_);
  // The empty label puts the check box in the field column, under the other controls.
  form->addRow(QString(), clipboard_);

  // Saving the whole note.
  auto* note = new QGroupBox(tr("整篇笔记"), this);
  info_ = new QCheckBox(tr("保存笔记的文字（JSON 和文本）"), note);
  info_->setChecked(settings.info == NoteInfo::kOn);
  name_ = new QLineEdit(FromUtf8(settings.nameTemplate), note);
  // The placeholder and the tooltip only describe the template. The text is stored as typed, after
  // trimming.
  name_->setPlaceholderText(QStringLiteral("{random}"));
  name_->setToolTip(
      QStringLiteral("{id} {title} {author} {author_id} {date} {time} {index} {type} {random}"));
  folders_ = new QComboBox(note);
  folders_->addItem(tr("不分文件夹"), static_cast<int>(NoteFolders::kNone));
  folders_->addItem(tr("按作者"), static_cast<int>(NoteFolders::kAuthor));
  folders_->addItem(tr("按笔记"), static_cast<int>(NoteFolders::kNote));
  folders_->addItem(tr("按作者再按笔记"), static_cast<int>(NoteFolders::kAuthorNote));
  folders_->setCurrentIndex(folders_->findData(static_cast<int>(settings.folders)));
  skipSaved_ = new QCheckBox(tr("跳过已保存过的笔记"), note);
  skipSaved_->setChecked(settings.skipSaved == SkipSaved::kOn);
  publishTimes_ = new QCheckBox(tr("文件时间设为笔记的发布时间"), note);
  publishTimes_->setChecked(settings.fileTimes == FileTimes::kPublish);
  // Passing note makes this form the group box's layout, so its rows appear inside the box's
  // frame.
  auto* noteForm = new QFormLayout(note);
  noteForm->addRow(QString(), info_);
  noteForm->addRow(tr("文件名："), name_);
  noteForm->addRow(tr("子文件夹："), folders_);
  noteForm->addRow(QString(), skipSaved_);
  noteForm->addRow(QString(), publishTimes_);

  buttons_ = new QDialogButtonBox(this);
  buttons_->addButton(tr("确定"), QDialogButtonBox::AcceptRole);
  buttons_->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  // The roles given above decide which of accepted and rejected each button emits.
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(buttons_);
  setMinimumWidth(520);
}

// Starts from a fresh Settings, so any field this dialog has no widget for gets the default, not
// the value passed to the constructor.
Settings SettingsDialog::Chosen() const {
  Settings settings;
  // Unlike the other texts, the cookie is not trimmed here. NormalizeCookie receives the raw,
  // possibly multi-line paste.
  settings.cookie = NormalizeCookie(cookie_->toPlainText().toUtf8().toStdString());
  settings.folder = Utf8(folder_->text());
  settings.proxy = Utf8(proxy_->text());
  settings.userAgent = Utf8(agent_->text());
  settings.video = static_cast<VideoChoice>(video_->currentData().toInt());
  settings.clipboard = clipboard_->isChecked() ? ClipboardWatch::kOn : ClipboardWatch::kOff;
  settings.info = info_->isChecked() ? NoteInfo::kOn : NoteInfo::kOff;
  settings.nameTemplate = Utf8(name_->text());
  settings.folders = static_cast<NoteFolders>(folders_->currentData().toInt());
  settings.skipSaved = skipSaved_->isChecked() ? SkipSaved::kOn : SkipSaved::kOff;
  settings.fileTimes = publishTimes_->isChecked() ? FileTimes::kPublish : FileTimes::kSaved;
  return settings;
}

void SettingsDialog::ChooseFolder() {
  // Starts from the typed folder, or from the placeholder default when nothing has been typed.
  const QString start = folder_->text().isEmpty() ? folder_->placeholderText() : folder_->text();
  const QString chosen = QFileDialog::getExistingDirectory(this, tr("选择图片文件夹"), start);
  // A cancelled folder dialog returns an empty string, which leaves the field untouched.
  if (!chosen.isEmpty()) folder_->setText(chosen);
}

}  // namespace quorvane
