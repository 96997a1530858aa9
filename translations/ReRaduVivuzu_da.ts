<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxOnlineTool</name>
    <message>
        <source>Previous page</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Page number</source>
        <translation>页码</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>Close Thumbnail View</source>
        <translation>关闭预览</translation>
    </message>
    <message>
        <source>Open Thumbnail View</source>
        <translation>打开预览</translation>
    </message>
    <message>
        <source>thumbnail loading...</source>
        <translation>课件预览图生成中...</translation>
    </message>
</context>
</TS>
