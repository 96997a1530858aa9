<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>HxCatalogItemDelegate</name>
    <message>
        <source>Study</source>
        <translation>学习</translation>
    </message>
    <message>
        <source>The course has expired</source>
        <translation>该课程已过期</translation>
    </message>
    <message>
        <source>Not supported, please handle in web</source>
        <translation>暂不支持，请在网页中学习</translation>
    </message>
</context>
<context>
    <name>HxCatalogPage</name>
    <message>
        <source>I Know</source>
        <translation>我知道了</translation>
    </message>
</context>
<context>
    <name>HxCourseItemDelegate</name>
    <message>
        <source>Close</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>展开</translation>
    </message>
</context>
<context>
    <name>HxDataIODialog</name>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Please select export path</source>
        <translation>请选择导出路径</translation>
    </message>
    <message>
        <source>Please select import path</source>
        <translation>请选择导入路径</translation>
    </message>
    <message>
        <source>path cannot be desktop</source>
        <translation>路径不能是桌面</translation>
    </message>
    <message>
        <source>path not exist</source>
        <translation>路径不存在</translation>
    </message>
    <message>
        <source>Please select an empty folder</source>
        <translation>请选择一个空文件夹</translation>
    </message>
    <message>
        <source>Waiting for export</source>
        <translation>等待导出</translation>
    </message>
    <message>
        <source>Waiting for import</source>
        <translation>等待导入</translation>
    </message>
    <message>
        <source>Exporting, please wait...</source>
        <translation>正在导出，请稍候……</translation>
    </message>
    <message>
        <source>Successful export</source>
        <translation>导出成功</translation>
    </message>
    <message>
        <source>Importing, please wait...</source>
        <translation>正在导入，请稍候……</translation>
    </message>
    <message>
        <source>Successful import</source>
        <translation>导入成功</translation>
    </message>
    <message>
        <source>Import file is not exist</source>
        <translation>导入文件不存在</translation>
    </message>
    <message>
        <source>Account mismatch</source>
        <translation>账号不匹配</translation>
    </message>
    <message>
        <source>Current Path</source>
        <translation>当前路径</translation>
    </message>
    <message>
        <source>Select Path</source>
        <translation>选择路径</translation>
    </message>
    <message>
        <source>Export Status</source>
        <translation>导出状态</translation>
    </message>
    <message>
        <source>Import Status</source>
        <translation>导入状态</translation>
    </message>
    <message>
        <source>Start exporting</source>
        <translation>开始导出</translation>
    </message>
    <message>
        <source>Start importing</source>
        <translation>开始导入</translation>
    </message>
    <message>
        <source>View Folder</source>
        <translation>选择文件夹</translation>
    </message>
</context>
<context>
    <name>HxHistoryView</name>
    <message>
        <source>Record list is empty</source>
        <translation>暂无学习记录</translation>
    </message>
    <message>
        <source>Study Time </source>
        <translation>学习时间 </translation>
    </message>
    <message>
        <source>Click Continue learning</source>
        <translation>点击继续学习</translation>
    </message>
    <message>
        <source>video file not exist, please redownload it</source>
        <translation>视频文件不存在，请重新下载</translation>
    </message>
    <message>
        <source>I Know</source>
        <translation>我知道了</translation>
    </message>
</context>
<context>
    <name>HxHomepageView</name>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>good Lesson</source>
        <translation>精品课程</translation>
    </message>
    <message>
        <source>Examination information</source>
        <translation>考试资讯</translation>
    </message>
</context>
<context>
    <name>HxInitialPage</name>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>I Know</source>
        <translation>我知道了</translation>
    </message>
</context>
<context>
    <name>HxLessonItemDelegate</name>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>文档</translation>
    </message>
    <message>
        <source>playback</source>
        <translation>回放</translation>
    </message>
    <message>
        <source>link</source>
        <translation>链接</translation>
    </message>
    <message>
        <source>Watch playback</source>
        <translation>观看回放</translation>
    </message>
    <message>
        <source>no playback</source>
        <translation>暂无回放</translation>
    </message>
</context>
<context>
    <name>HxLessonOperation</name>
    <message>
        <source>Wait</source>
        <translation>等待</translation>
    </message>
    <message>
        <source>Offline status, download after networking</source>
        <translation>当前处于离线状态，请联网后下载</translation>
    </message>
    <message>
        <source>video file not exist, please redownload it</source>
        <translation>视频文件不存在，请重新下载</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>HxLessonPageHeader</name>
    <message>
        <source>&lt; Go Back</source>
        <translation>&lt; 返回</translation>
    </message>
    <message>
        <source>Play All</source>
        <translation>全部播放</translation>
    </message>
    <message>
        <source>play list is empty, please download file</source>
        <translation>播放列表为空，请先下载文件</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>全部取消</translation>
    </message>
    <message>
        <source>Download All</source>
        <translation>全部下载</translation>
    </message>
    <message>
        <source>There are no videos to download in the list</source>
        <translation>列表中没有可下载的视频</translation>
    </message>
</context>
<context>
    <name>HxMainContentItem</name>
    <message>
        <source>Homepage</source>
        <translation>首页</translation>
    </message>
    <message>
        <source>Courses</source>
        <translation>课程</translation>
    </message>
    <message>
        <source>History</source>
        <translation>学习记录</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Switch User</source>
        <translation>切换用户</translation>
    </message>
</context>
<context>
    <name>HxPlayerVideoListView</name>
    <message>
        <source>Close Play List</source>
        <translation>关闭播放列表</translation>
    </message>
    <message>
        <source>Open Play List</source>
        <translation>打开播放列表</translation>
    </message>
</context>
<context>
    <name>HxSettingsView</name>
    <message>
        <source>path cannot be desktop</source>
        <translation>路径不能是桌面</translation>
    </message>
    <message>
        <source>path not exist</source>
        <translation>路径不存在</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Dwonlaod Path</source>
        <translation>下载路径</translation>
    </message>
    <message>
        <source>File Manager  File default save path:</source>
        <translation>文件管理  文件默认保存路径：</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Version Info</source>
        <translation>版本信息</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>官方网站</translation>
    </message>
    <message>
        <source>View Folder</source>
        <translation>选择文件夹</translation>
    </message>
    <message>
        <source>I Know</source>
        <translation>我知道了</translation>
    </message>
</context>
<context>
    <name>HxSignContentItem</name>
    <message>
        <source>Please type username</source>
        <translation>请输入用户名</translation>
    </message>
    <message>
        <source>Please type token</source>
        <translation>请输入令牌</translation>
    </message>
    <message>
        <source>Remember</source>
        <translation>记住令牌</translation>
    </message>
    <message>
        <source>autoLogin</source>
        <translation>自动登录</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>Forget?</source>
        <translation>忘记令牌？</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Invalid format.</source>
        <translation>格式无效。</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation type="vanished">错误：%1</translation>
    </message>
</context>
</TS>
