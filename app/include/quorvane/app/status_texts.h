// The texts the download job writes into status part 1 (code page 936).
#pragma once

#include <cstdint>
#include <vector>

#include "quorvane/text/text.h"

namespace quorvane {

Text StatusFetchingPage();                                             // "正在获取页面..."
Text StatusDownloadingStart();                                         // "正在下载..."
Text StatusDownloading(int32_t item, int32_t items);                   // "正在下载... i/n"
Text StatusDownloadingShare(int32_t item, int32_t items, int32_t percent);  // "... i/n p%"
Text StatusDone();                                                     // "下载完毕"
Text StatusCounts(int32_t saved, int32_t failed);      // "成功 a 张，失败 b 张"
Text StatusMotionsFailed(int32_t count);               // all saved, count motions failed
Text StatusNoPictures();                               // "未找到图片"
Text StatusNoteMissing();                              // "笔记不存在或不可见"
Text StatusVerificationNeeded();                       // "需要验证，请稍后再试"
Text StatusShortLinkInvalid();                         // "短链接无效"
Text StatusDiskFull();                                 // "磁盘已满"
Text StatusFolderNotWritable();                        // "无法写入图片文件夹"
// Empty when the page is there (2xx); "获取失败：<code>" for other HTTP statuses; a numbered
// failure message as it is.
Text PageFailureStatus(const Text& page, const Text& statusText);

}  // namespace quorvane
