<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxWhiteboardToolView</name>
    <message>
        <source>Add Page</source>
        <translation>加页</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭白板</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>Page number</source>
        <translation>页码</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>already the first</source>
        <translation>已经是第一页</translation>
    </message>
    <message>
        <source>already the last</source>
        <translation>已经是最后一页</translation>
    </message>
</context>
</TS>
