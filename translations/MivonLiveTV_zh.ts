<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>HxLoginWindow</name>
    <message>
        <source>HxLive</source>
        <translation>米文直播</translation>
    </message>
</context>
<context>
    <name>HxLoginPage</name>
    <message>
        <source>HxLive</source>
        <translation>米文直播</translation>
    </message>
    <message>
        <source>Please type username</source>
        <translation>请输入讲师姓名</translation>
    </message>
    <message>
        <source>Please type token</source>
        <translation>请输入口令码</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>version number:</source>
        <translation>版本号：</translation>
    </message>
</context>
<context>
    <name>HxInputBoxMenu</name>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
</context>
<context>
    <name>HxReadyWindow</name>
    <message>
        <source>HxLive - ReadyRoom</source>
        <translation>米文直播 - 备课室</translation>
    </message>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation>您确定要退出教室吗？</translation>
    </message>
    <message>
        <source>Relogin with another account</source>
        <translation>切换房间将结束直播并重新登录</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Switch</source>
        <translation>切换用户</translation>
    </message>
</context>
<context>
    <name>QuitDialog</name>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation>您确定要退出备课室吗？</translation>
    </message>
    <message>
        <source>The application will quit when closing window</source>
        <translation>退出备课室将结束直播</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>HxReadyPage</name>
    <message>
        <source>HxLive - ReadyRoom</source>
        <translation>米文直播 - 备课室</translation>
    </message>
    <message>
        <source>  version number:</source>
        <translation>  版本号：</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>进入房间</translation>
    </message>
    <message>
        <source>The room is invalid</source>
        <translation>房间已失效</translation>
    </message>
    <message>
        <source>ReadyInfo</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>CloudDisk</source>
        <translation>课件</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>运营</translation>
    </message>
    <message>
        <source>Personal information</source>
        <translation>个人信息</translation>
    </message>
    <message>
        <source>please input name</source>
        <translation>请在此输入姓名</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>'Personal information' save fail,please try again later</source>
        <translation>‘个人信息’保存失败，请稍后重试</translation>
    </message>
</context>
<context>
    <name>HxReadyPageMoreOperate</name>
    <message>
        <source>Download Client</source>
        <translation>下载客户端</translation>
    </message>
    <message>
        <source>Instructions</source>
        <translation>使用说明</translation>
    </message>
    <message>
        <source>Switch Room</source>
        <translation>切换房间</translation>
    </message>
</context>
<context>
    <name>HxStreamWindow</name>
    <message>
        <source>HxLive</source>
        <translation>米文直播</translation>
    </message>
</context>
</TS>
