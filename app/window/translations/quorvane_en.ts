<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorvane::MainWindow</name>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>下载状态：</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>未开始</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>单击打开设置，填写 Cookie</source>
        <translation>Click to open the settings and set a cookie</translation>
    </message>
    <message>
        <source>单击打开图片文件夹：</source>
        <translation>Click to open the picture folder: </translation>
    </message>
    <message>
        <source>无法保存设置</source>
        <translation>Settings not saved</translation>
    </message>
    <message>
        <source>无法保存设置：</source>
        <translation>Cannot save the settings: </translation>
    </message>
    <message>
        <source>%1 篇完成</source>
        <translation>Notes done: %1</translation>
    </message>
    <message>
        <source>%1 篇完成，%2 篇失败</source>
        <translation>Notes done: %1, failed: %2</translation>
    </message>
    <message>
        <source>%1/%2 篇</source>
        <translation>Note %1/%2</translation>
    </message>
    <message>
        <source>%1/%2 篇：%3</source>
        <translation>Note %1/%2: %3</translation>
    </message>
    <message>
        <source>无法加载下载部分</source>
        <translation>Cannot load the downloader</translation>
    </message>
</context>
<context>
    <name>quorvane::SettingsDialog</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>在浏览器中登录 www.xiaohongshu.com，按 F12 打开开发者工具：在“网络”中选中笔记页面的请求，复制请求标头里的 Cookie；或在“应用”→“Cookie”中全选并复制整张表。粘贴到这里即可。</source>
        <translation>Sign in on www.xiaohongshu.com in your browser and press F12 for its developer tools: under Network, select the note page&apos;s request and copy the Cookie of its request headers; or under Application → Cookies, select the whole table and copy it. Paste it here.</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>不用代理（例如 127.0.0.1:8080）</source>
        <translation>No proxy (e.g. 127.0.0.1:8080)</translation>
    </message>
    <message>
        <source>留空则用内置的浏览器标识</source>
        <translation>Empty: the built-in browser agent</translation>
    </message>
    <message>
        <source>最高画质</source>
        <translation>Best quality</translation>
    </message>
    <message>
        <source>优先 H.264</source>
        <translation>Prefer H.264</translation>
    </message>
    <message>
        <source>监视剪贴板</source>
        <translation>Watch the clipboard</translation>
    </message>
    <message>
        <source>复制的笔记链接或分享文字自动下载，同一篇只下载一次</source>
        <translation>Copied note links and share texts are saved at once, each note once</translation>
    </message>
    <message>
        <source>Cookie：</source>
        <translation>Cookie:</translation>
    </message>
    <message>
        <source>图片文件夹：</source>
        <translation>Picture folder:</translation>
    </message>
    <message>
        <source>代理：</source>
        <translation>Proxy:</translation>
    </message>
    <message>
        <source>浏览器标识：</source>
        <translation>User agent:</translation>
    </message>
    <message>
        <source>视频：</source>
        <translation>Video:</translation>
    </message>
    <message>
        <source>整篇笔记</source>
        <translation>Whole note</translation>
    </message>
    <message>
        <source>保存笔记的文字（JSON 和文本）</source>
        <translation>Save the note&apos;s words (JSON and text)</translation>
    </message>
    <message>
        <source>不分文件夹</source>
        <translation>One folder</translation>
    </message>
    <message>
        <source>按作者</source>
        <translation>By author</translation>
    </message>
    <message>
        <source>按笔记</source>
        <translation>By note</translation>
    </message>
    <message>
        <source>按作者再按笔记</source>
        <translation>By author, then note</translation>
    </message>
    <message>
        <source>跳过已保存过的笔记</source>
        <translation>Skip notes saved before</translation>
    </message>
    <message>
        <source>文件时间设为笔记的发布时间</source>
        <translation>File times from the note&apos;s publish time</translation>
    </message>
    <message>
        <source>文件名：</source>
        <translation>File names:</translation>
    </message>
    <message>
        <source>子文件夹：</source>
        <translation>Folders:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>选择图片文件夹</source>
        <translation>Choose the picture folder</translation>
    </message>
</context>
</TS>
