<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>main</name>
    <message>
        <source>Mivon live update</source>
        <translation>研读桌更新</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Usage: %1 &lt;install folder&gt; [&lt;argument for the program&gt;]</source>
        <translation>用法：%1 &lt;安装目录&gt; [&lt;传给程序的参数&gt;]</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Downloading, please waiting...</source>
        <translation>正在下载补丁，请稍后...</translation>
    </message>
    <message>
        <source>Installing, please waiting...</source>
        <translation>正在安装，请稍后...</translation>
    </message>
    <message>
        <source>Unzipping, please waiting...</source>
        <translation>解压中，请稍后...</translation>
    </message>
    <message>
        <source>The server is not answering, waited %1 s...</source>
        <translation>服务器没有响应，已等待 %1 秒...</translation>
    </message>
</context>
<context>
    <name>HxGiveUpPage</name>
    <message>
        <source>Accept</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Sure give up update?</source>
        <translation>确认放弃更新吗?</translation>
    </message>
</context>
<context>
    <name>HxSetUpFinishedPage</name>
    <message>
        <source>No connection to the update server</source>
        <translation>无法连接更新服务器</translation>
    </message>
    <message>
        <source>The connection to the server was lost</source>
        <translation>与服务器的连接中断了</translation>
    </message>
    <message>
        <source>The server is not answering</source>
        <translation>服务器没有响应</translation>
    </message>
    <message>
        <source>The file is missing on the server</source>
        <translation>服务器上没有这个文件</translation>
    </message>
    <message>
        <source>The file on the server is damaged</source>
        <translation>服务器上的文件已损坏</translation>
    </message>
    <message>
        <source>The update server cannot be trusted</source>
        <translation>更新服务器不可信</translation>
    </message>
    <message>
        <source>The disk is full</source>
        <translation>磁盘空间不足</translation>
    </message>
    <message>
        <source>The files cannot be written</source>
        <translation>文件无法写入</translation>
    </message>
    <message>
        <source>Immediate experience</source>
        <translation>立即体验</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>close</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>download fail</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <source>redownload</source>
        <translation>重新下载</translation>
    </message>
    <message>
        <source>setup fail</source>
        <translation>安装失败</translation>
    </message>
    <message>
        <source>setup success</source>
        <translation>更新成功</translation>
    </message>
</context>
<context>
    <name>HxSetUpPage</name>
    <message>
        <source>More fluent, dexterous, stable</source>
        <translation>更流畅，更轻巧，更稳定</translation>
    </message>
    <message>
        <source>Mivon live</source>
        <translation>研读桌</translation>
    </message>
</context>
</TS>
