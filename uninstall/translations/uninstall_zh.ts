<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Uninstall hx live</source>
        <translation>卸载研读桌</translation>
    </message>
</context>
<context>
    <name>HxInitalPage</name>
    <message>
        <source>Are you sure</source>
        <translation>您确定要</translation>
    </message>
    <message>
        <source>uninstall hx live?</source>
        <translation>卸载“研读桌”吗？</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>uninstall</source>
        <translation>卸载</translation>
    </message>
</context>
<context>
    <name>HxUninstallingPage</name>
    <message>
        <source>uninstalling...</source>
        <translation>卸载中...</translation>
    </message>
</context>
<context>
    <name>HxFinishedPage</name>
    <message>
        <source>va vire already uninstall</source>
        <translation>研读桌已卸载</translation>
    </message>
    <message>
        <source>We are constantly improving. Welcome to use again hx live</source>
        <translation>我们不断改进中，欢迎再次使用研读桌</translation>
    </message>
    <message>
        <source>uninstall finished</source>
        <translation>卸载完成</translation>
    </message>
    <message>
        <source>Nothing to uninstall</source>
        <translation>未找到研读桌</translation>
    </message>
    <message>
        <source>Not completely uninstalled</source>
        <translation>研读桌未完全卸载</translation>
    </message>
    <message>
        <source>close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>No installation was found here; nothing was removed.</source>
        <translation>此处未找到安装，未删除任何内容。</translation>
    </message>
    <message>
        <source>Some files could not be removed and remain in %1</source>
        <translation>部分文件未能删除，仍留在 %1</translation>
    </message>
</context>
</TS>
