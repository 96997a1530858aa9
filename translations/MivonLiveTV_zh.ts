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
    <name>HxReadyInfoView</name>
    <message>
        <source>save fail, live is started</source>
        <translation>保存失败，直播已经开始</translation>
    </message>
    <message>
        <source>save success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>RoomInfo save fail,please try again later</source>
        <translation>房间信息保存失败，请稍后重试</translation>
    </message>
    <message>
        <source>'contacts' save fail,please try again later</source>
        <translation>‘通讯录’保存失败，请稍后重试</translation>
    </message>
    <message>
        <source>RoomInfo has updated</source>
        <translation>备课室信息已更新</translation>
    </message>
    <message>
        <source>Give up modifying content?</source>
        <translation>确定要放弃已修改的内容吗？</translation>
    </message>
    <message>
        <source>continue editing</source>
        <translation>继续编辑</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>放弃</translation>
    </message>
</context>
<context>
    <name>HxReadyInfoViewHeader</name>
    <message>
        <source>ReadyInfo</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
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
        <source>Last update: </source>
        <translation>上次更新： </translation>
    </message>
    <message>
        <source>before</source>
        <translation>之前</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>a moment ago</source>
        <translation>刚刚</translation>
    </message>
</context>
<context>
    <name>HxRoomInfoItem</name>
    <message>
        <source>Information</source>
        <translation>房间信息</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>房间名称：</translation>
    </message>
    <message>
        <source>RoomID:</source>
        <translation>房间编号：</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>房间状态：</translation>
    </message>
    <message>
        <source>Lesson Type:</source>
        <translation>公职类型：</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>考试地区：</translation>
    </message>
    <message>
        <source>start date/time:</source>
        <translation>开始日期/时间：</translation>
    </message>
    <message>
        <source>end date/time:</source>
        <translation>结束日期/时间：</translation>
    </message>
    <message>
        <source>Room Open Time:</source>
        <translation>教室开放时间：</translation>
    </message>
    <message>
        <source>befor class %1 minute</source>
        <translation>上课前%1分钟</translation>
    </message>
    <message>
        <source>not beginning</source>
        <translation>未开始</translation>
    </message>
    <message>
        <source>in living</source>
        <translation>直播中</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>已结束</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>已失效</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>room name(Within 40 words)</source>
        <translation>房间名称(40字以内)</translation>
    </message>
    <message>
        <source>The room name is not empty</source>
        <translation>房间名称不可为空</translation>
    </message>
    <message>
        <source>room name can't be empty</source>
        <translation>房间名称不能为空</translation>
    </message>
    <message>
        <source>Please refine room information and then save it</source>
        <translation>请先完善房间信息再保存</translation>
    </message>
    <message>
        <source>start time can't less than current time</source>
        <translation>上课时间不能早于当前时间</translation>
    </message>
    <message>
        <source>end time can't less than start time</source>
        <translation>下课时间不能早于上课时间</translation>
    </message>
</context>
<context>
    <name>HxDateTimeItem</name>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>input multiple of 5</source>
        <translation>请输入5的倍数</translation>
    </message>
</context>
<context>
    <name>HxClassDateSelected</name>
    <message>
        <source>Monday</source>
        <translation>一</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>二</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>三</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>四</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>五</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>六</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>日</translation>
    </message>
</context>
<context>
    <name>HxNotePadItem</name>
    <message>
        <source>Details</source>
        <translation>授课说明</translation>
    </message>
</context>
<context>
    <name>HxRemarkItem</name>
    <message>
        <source>/%1</source>
        <translation>/%1</translation>
    </message>
</context>
<context>
    <name>HxContactsItem</name>
    <message>
        <source>Contacts</source>
        <translation>通讯录</translation>
    </message>
    <message>
        <source>RoleName</source>
        <translation>身份</translation>
    </message>
    <message>
        <source>NickName</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Cellphone</source>
        <translation>电话</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Teacher</source>
        <translation>讲师</translation>
    </message>
    <message>
        <source>Compere</source>
        <translation>班主任</translation>
    </message>
    <message>
        <source>Assistant</source>
        <translation>助教</translation>
    </message>
    <message>
        <source>Student</source>
        <translation>学生</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Comfirm</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>+ add contacts</source>
        <translation>+ 添加联系人</translation>
    </message>
    <message>
        <source>remove</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>HxCloudDiskView</name>
    <message>
        <source>File Name</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Upload Time</source>
        <translation>上传时间</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Uploader</source>
        <translation>上传者</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>No one has uploaded the courseware</source>
        <translation>还没有人上传课件</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>Classroom sharing</source>
        <translation>课堂分享</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Comfirm</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>No found this file, you can download the file again</source>
        <translation>文件可能已被移动或删除，您可以重新下载文件</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Upload Failed</source>
        <translation>上传失败</translation>
    </message>
    <message>
        <source>Download Failed</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>No found this file</source>
        <translation>找不到此文件</translation>
    </message>
    <message>
        <source>The file may have been moved or deleted,please upload it again</source>
        <translation>文件可能已被移动或删除，请重新上传</translation>
    </message>
    <message>
        <source>I Know</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>file is empty</source>
        <translation>您上传的是空文件</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; already exists</source>
        <translation>文件“%1”已存在</translation>
    </message>
</context>
<context>
    <name>HxOperationView</name>
    <message>
        <source>Give up modifying content?</source>
        <translation>确定要放弃已修改的内容吗？</translation>
    </message>
    <message>
        <source>continue editing</source>
        <translation>继续编辑</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Please improve the operation information first</source>
        <translation>请先完善运营信息再保存</translation>
    </message>
    <message>
        <source>Operation info save success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>Operation info save fail, please try again later</source>
        <translation>保存失败，请稍后重试</translation>
    </message>
    <message>
        <source>Operation info update</source>
        <translation>运行信息已更新</translation>
    </message>
</context>
<context>
    <name>HxOperationHeader</name>
    <message>
        <source>Operation</source>
        <translation>运营</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编 辑</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取 消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保 存</translation>
    </message>
    <message>
        <source>Last update: </source>
        <translation>上次更新： </translation>
    </message>
    <message>
        <source>before</source>
        <translation>之前</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>a moment ago</source>
        <translation>刚刚</translation>
    </message>
</context>
<context>
    <name>HxOperationWeiXinCard</name>
    <message>
        <source>weixin public number</source>
        <translation>微信公众号</translation>
    </message>
    <message>
        <source>public number name:</source>
        <translation>公众号名称：</translation>
    </message>
    <message>
        <source>Public Number Name Can't Be Empty</source>
        <translation>公众号名称不能为空</translation>
    </message>
    <message>
        <source>QRCode cannot be empty</source>
        <translation>二维码不能为空</translation>
    </message>
</context>
<context>
    <name>HxOperationQRCodeItem</name>
    <message>
        <source>QR code:</source>
        <translation>二维码：</translation>
    </message>
    <message>
        <source>Re-Upload</source>
        <translation>重新上传</translation>
    </message>
    <message>
        <source>select QR code</source>
        <translation>选择二维码</translation>
    </message>
    <message>
        <source>image files</source>
        <translation>图片文件</translation>
    </message>
    <message>
        <source>Image format: JPG, PNG
Image size: ≤ 100k</source>
        <translation>图片格式：JPG，PNG
图片大小：≤ 100k</translation>
    </message>
</context>
<context>
    <name>HxOperationWeiBoCard</name>
    <message>
        <source>weibo</source>
        <translation>微博</translation>
    </message>
    <message>
        <source>title:</source>
        <translation>标题：</translation>
    </message>
    <message>
        <source>weiboUID:</source>
        <translation>微博UID：</translation>
    </message>
    <message>
        <source>weiboLink:</source>
        <translation>微博链接：</translation>
    </message>
    <message>
        <source>The UID is the number that follows the site address in the browser&apos;s address bar after you sign in on a PC</source>
        <translation>UID 是在电脑上登录微博后，浏览器地址栏中网址后面的那串数字</translation>
    </message>
</context>
<context>
    <name>HxOperationField</name>
    <message>
        <source>only numbers</source>
        <translation>请输入纯数字</translation>
    </message>
    <message>
        <source>The max length is %1</source>
        <translation>标题长度限制%1个字符</translation>
    </message>
</context>
<context>
    <name>HxOperationQQCard</name>
    <message>
        <source>qq group</source>
        <translation>QQ群</translation>
    </message>
    <message>
        <source>title:</source>
        <translation>标题：</translation>
    </message>
    <message>
        <source>group number:</source>
        <translation>QQ群号：</translation>
    </message>
    <message>
        <source>Configure one-key plus group code</source>
        <translation>配置一键加群代码</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>Retract</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>student web client</source>
        <translation>学员Web端</translation>
    </message>
    <message>
        <source>link:</source>
        <translation>链接：</translation>
    </message>
    <message>
        <source>student mobile client IOS</source>
        <translation>学员移动端  IOS</translation>
    </message>
    <message>
        <source>student mobile client ANDROID</source>
        <translation>学员移动端  ANDROID</translation>
    </message>
    <message>
        <source>KEY:</source>
        <translation>KEY：</translation>
    </message>
</context>
<context>
    <name>HxCloudDiskHeader</name>
    <message>
        <source>CloudDisk</source>
        <translation>课件</translation>
    </message>
    <message>
        <source>Supported file types: PPT, WORD, PDF</source>
        <translation>支持的文件类型：PPT, WORD, PDF</translation>
    </message>
    <message>
        <source>Upload File 1</source>
        <translation>上传课件</translation>
    </message>
    <message>
        <source>all files</source>
        <translation>所有支持的文件</translation>
    </message>
    <message>
        <source>doc files</source>
        <translation>文档文件</translation>
    </message>
    <message>
        <source>ppt files</source>
        <translation>演示文档</translation>
    </message>
    <message>
        <source>pdf files</source>
        <translation>阅读文档</translation>
    </message>
    <message>
        <source>uploading,Wait for a moment</source>
        <translation>课件努力上传中，可能需要几分钟时间</translation>
    </message>
</context>
<context>
    <name>HxCloudDiskWindow</name>
    <message>
        <source>Cloud Disk</source>
        <translation>课件</translation>
    </message>
    <message>
        <source>Supported file types: PPT, WORD, PDF</source>
        <translation>支持的文件类型：PPT, WORD, PDF</translation>
    </message>
    <message>
        <source>A total of %1 file</source>
        <translation>共 %1 个文件</translation>
    </message>
    <message>
        <source>Upload File 1</source>
        <translation>上传课件</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Upload Time</source>
        <translation>上传时间</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Uploader</source>
        <translation>上传者</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>all files</source>
        <translation>所有支持的文件</translation>
    </message>
    <message>
        <source>doc files</source>
        <translation>文档文件</translation>
    </message>
    <message>
        <source>ppt files</source>
        <translation>演示文档</translation>
    </message>
    <message>
        <source>pdf files</source>
        <translation>阅读文档</translation>
    </message>
    <message>
        <source>In Use</source>
        <translation>使用中</translation>
    </message>
    <message>
        <source>Upload Failed</source>
        <translation>上传失败</translation>
    </message>
    <message>
        <source>Download Failed</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>No found this file</source>
        <translation>找不到此文件</translation>
    </message>
    <message>
        <source>The file may have been moved or deleted,please upload it again</source>
        <translation>文件可能已被移动或删除，请重新上传</translation>
    </message>
    <message>
        <source>I Know</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>file is empty</source>
        <translation>您上传的是空文件</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; already exists</source>
        <translation>文件“%1”已存在</translation>
    </message>
</context>
<context>
    <name>HxCourseLoadFailedView</name>
    <message>
        <source>Course Open Failed</source>
        <translation>课件打开失败</translation>
    </message>
    <message>
        <source>Please try the following solutions:</source>
        <translation>请尝试以下解决方法:</translation>
    </message>
    <message>
        <source>1. Click Reload and try to open it again;</source>
        <translation>1、点击重新加载，尝试再次打开；</translation>
    </message>
    <message>
        <source>2. Please save the courseware in. ppt format or export it to. PDF using office software and try uploading again.</source>
        <translation>2、请使用office软件将课件另存为.ppt格式或者导出为.pdf再重新尝试上传。</translation>
    </message>
    <message>
        <source>reload</source>
        <translation>重新加载</translation>
    </message>
</context>
<context>
    <name>HxDiscussionView</name>
    <message>
        <source>DiscussionView</source>
        <translation>DiscussionView</translation>
    </message>
    <message>
        <source>succss exchange to</source>
        <translation>课堂已成功交接给</translation>
    </message>
    <message>
        <source>can not exchange now,please contact to try later</source>
        <translation>暂时无法进行交接，请与他沟通后再次尝试</translation>
    </message>
    <message>
        <source>please start class before call</source>
        <translation>连麦前，请先上课</translation>
    </message>
</context>
<context>
    <name>HxIconSwitcher2</name>
    <message>
        <source>Wait for transition</source>
        <translation>待交接</translation>
    </message>
    <message>
        <source>Attending...</source>
        <translation>连接中...</translation>
    </message>
    <message>
        <source>Attend</source>
        <translation>上课</translation>
    </message>
    <message>
        <source>Resume rest</source>
        <translation>继续上课</translation>
    </message>
    <message>
        <source>Get Rest</source>
        <translation>休息</translation>
    </message>
    <message>
        <source>Class Off</source>
        <translation>下课</translation>
    </message>
</context>
<context>
    <name>HxLiveStreamFooter</name>
    <message>
        <source>Switcher(start class)</source>
        <translation>Switcher(start class)</translation>
    </message>
    <message>
        <source>Switcher(take rest %1 miniutes)</source>
        <translation>Switcher(take rest %1 miniutes)</translation>
    </message>
    <message>
        <source>The live stream will switch to super 720p mode</source>
        <translation>视频将切换到超清720p模式</translation>
    </message>
    <message>
        <source>Switch to super 720p mode</source>
        <translation>切换到超清720p模式</translation>
    </message>
    <message>
        <source>The live stream will switch to high 720p mode</source>
        <translation>视频将切换到高清720p模式</translation>
    </message>
    <message>
        <source>Switch to high 720p mode</source>
        <translation>切换到高清720p模式</translation>
    </message>
    <message>
        <source>The live stream will switch to normal 540p mode</source>
        <translation>视频将切换到标清540p模式</translation>
    </message>
    <message>
        <source>Switch to normal 540p mode</source>
        <translation>切换到标清540p模式</translation>
    </message>
    <message>
        <source>The live stream will switch to fluent 360p mode</source>
        <translation>视频将切换到流畅360p模式</translation>
    </message>
    <message>
        <source>Switch to fluent 360p mode</source>
        <translation>切换到流畅360p模式</translation>
    </message>
    <message>
        <source>Class must begin first</source>
        <translation>使用工具前，请先上课</translation>
    </message>
    <message>
        <source>no available camera</source>
        <translation>没有可用的摄像头</translation>
    </message>
    <message>
        <source>no available speaker</source>
        <translation>没有可用的扬声器</translation>
    </message>
    <message>
        <source>Network error, please try it later...</source>
        <translation>推流错误，请检查设备或网络后重试</translation>
    </message>
    <message>
        <source>Audio data lost, please retry</source>
        <translation>音频数据采集失败，请检查您的麦克风设备</translation>
    </message>
    <message>
        <source>Video data lost, please retry</source>
        <translation>视频数据采集失败，请尝试重新上课</translation>
    </message>
    <message>
        <source>microphone is ok</source>
        <translation>麦克风恢复正常，已为您连接</translation>
    </message>
    <message>
        <source>current microphone is bad, change to other device</source>
        <translation>当前麦克风异常，已为您切换为其他设备</translation>
    </message>
    <message>
        <source>current speaker is bad, no available speaker</source>
        <translation>当前扬声器异常，没有其他可用设备</translation>
    </message>
    <message>
        <source>speaker is ok</source>
        <translation>扬声器恢复正常，已为您连接</translation>
    </message>
    <message>
        <source>current speaker is bad, change to other speaker</source>
        <translation>当前扬声器异常，已为您切换为其他设备</translation>
    </message>
    <message>
        <source>current camera is bad, no available camera</source>
        <translation>当前摄像头异常，没有其他可用的设备</translation>
    </message>
    <message>
        <source>camera is ok</source>
        <translation>摄像头恢复正常，已为您连接</translation>
    </message>
    <message>
        <source>current camera is bad, change to other camera</source>
        <translation>当前摄像头异常，已为您切换为其他设备</translation>
    </message>
    <message>
        <source>Switcher(get rest)</source>
        <translation>Switcher(get rest)</translation>
    </message>
    <message>
        <source>Switcher(class off)</source>
        <translation>Switcher(class off)</translation>
    </message>
    <message>
        <source>2min</source>
        <translation>2分钟</translation>
    </message>
    <message>
        <source>5min</source>
        <translation>5分钟</translation>
    </message>
    <message>
        <source>10min</source>
        <translation>10分钟</translation>
    </message>
    <message>
        <source>15min</source>
        <translation>15分钟</translation>
    </message>
    <message>
        <source>resolution:</source>
        <translation>分辨率：</translation>
    </message>
    <message>
        <source>super</source>
        <translation>超清</translation>
    </message>
    <message>
        <source>high</source>
        <translation>高清</translation>
    </message>
    <message>
        <source>normal</source>
        <translation>标清</translation>
    </message>
    <message>
        <source>fluent</source>
        <translation>流畅</translation>
    </message>
    <message>
        <source>Cloud Disk</source>
        <translation>课件</translation>
    </message>
    <message>
        <source>Whiteboard</source>
        <translation>白板</translation>
    </message>
    <message>
        <source>start apprise succeed</source>
        <translation>评价发布成功</translation>
    </message>
    <message>
        <source>Select a audio file</source>
        <translation>选择音频文件</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>音频文件</translation>
    </message>
    <message>
        <source>Select a video file</source>
        <translation>选择视频文件</translation>
    </message>
    <message>
        <source>Video files</source>
        <translation>视频文件</translation>
    </message>
    <message>
        <source>Are you sure you want to dismiss?</source>
        <translation>您确定要下课吗？</translation>
    </message>
    <message>
        <source>The dismiss action will turn off live stream</source>
        <translation>下课将结束直播和录制</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>下课</translation>
    </message>
    <message>
        <source>Can detect microphone</source>
        <translation>无法检测到你的麦克风，</translation>
    </message>
    <message>
        <source>Please keep microphone cennect correct</source>
        <translation>请确保你的麦克风连接正确。</translation>
    </message>
    <message>
        <source>Check audio</source>
        <translation>检测音频设备</translation>
    </message>
</context>
<context>
    <name>HxLiveStreamNetworkView</name>
    <message>
        <source>The stream was restored</source>
        <translation>连接已恢复，请继续上课</translation>
    </message>
    <message>
        <source>Connecting to the server</source>
        <translation>连接中</translation>
    </message>
    <message>
        <source>The stream was closed. Retrying</source>
        <translation>网络中断，正在重新连接</translation>
    </message>
    <message>
        <source>After successful connection, teach again</source>
        <translation>连接成功后，再授课</translation>
    </message>
    <message>
        <source>After successful connection, continue teaching</source>
        <translation>连接成功后，再继续授课</translation>
    </message>
    <message>
        <source>Cancel connection</source>
        <translation>取消连接</translation>
    </message>
</context>
<context>
    <name>HxLiveStreamTimeArea</name>
    <message>
        <source>recording</source>
        <translation>录制中</translation>
    </message>
</context>
<context>
    <name>HxLiveStreamView</name>
    <message>
        <source>LiveStreamView</source>
        <translation>LiveStreamView</translation>
    </message>
    <message>
        <source>Thumbnails are loading, please wait a moment</source>
        <translation>缩略图正在加载，请稍后重试</translation>
    </message>
    <message>
        <source>Do you want to switch the current courseware to %1 file?</source>
        <translation>确定要切换当前课件为“%1”吗？</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>switch</source>
        <translation>切换</translation>
    </message>
    <message>
        <source>The teacher forgot to open the courseware</source>
        <translation>老师忘记打开课件啦</translation>
    </message>
    <message>
        <source>Open Cloud Disk</source>
        <translation>打开课件</translation>
    </message>
    <message>
        <source>Try to hand over to you,&lt;br/&gt;Do you accept it?</source>
        <translation>向您发出了课堂交接请求，&lt;br/&gt;是否进行交接？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>暂不</translation>
    </message>
    <message>
        <source>Hand over</source>
        <translation>交接</translation>
    </message>
    <message>
        <source>Click "In class", when you get ready</source>
        <translation>准备完毕后，请点击左下方“上课”开始上课</translation>
    </message>
    <message>
        <source>Teacher is working, please connect him for transition</source>
        <translation>老师正在上课，请在右侧“管理”中与他沟通后等待交接</translation>
    </message>
    <message>
        <source>Cancel Sitter Mode</source>
        <translation>切换到备课视角</translation>
    </message>
    <message>
        <source>Sitter Mode</source>
        <translation>切换到旁听视角</translation>
    </message>
</context>
<context>
    <name>HxPiPToolView</name>
    <message>
        <source>Exit fullscreen</source>
        <translation>退出全屏</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>全屏</translation>
    </message>
</context>
<context>
    <name>HxRestCard</name>
    <message>
        <source>Resting</source>
        <translation>课间休息中</translation>
    </message>
    <message>
        <source>Resting done</source>
        <translation>休息已结束</translation>
    </message>
</context>
<context>
    <name>HxStreamContentItem</name>
    <message>
        <source>StreamWindow</source>
        <translation>StreamWindow</translation>
    </message>
    <message>
        <source>(</source>
        <translation>（</translation>
    </message>
    <message>
        <source>person)</source>
        <translation>人）</translation>
    </message>
    <message>
        <source>version number:</source>
        <translation>版本号：</translation>
    </message>
</context>
<context>
    <name>HxStreamWindow</name>
    <message>
        <source>Poor</source>
        <translation>差</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>优</translation>
    </message>
    <message>
        <source>version update</source>
        <translation>版本更新</translation>
    </message>
    <message>
        <source>Network Status:</source>
        <translation>网络状态:</translation>
    </message>
    <message>
        <source>System Status:</source>
        <translation>系统状态:</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Exception</source>
        <translation>异常</translation>
    </message>
</context>
<context>
    <name>HxVideoToolView</name>
    <message>
        <source>Exit fullscreen</source>
        <translation>退出全屏</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>全屏</translation>
    </message>
</context>
<context>
    <name>HxWhitingWindow</name>
    <message>
        <source>Whiting</source>
        <translation>美颜</translation>
    </message>
    <message>
        <source>Whitening:</source>
        <translation>美白：</translation>
    </message>
    <message>
        <source>Smooth:</source>
        <translation>磨皮：</translation>
    </message>
    <message>
        <source>Mirror:</source>
        <translation>镜像：</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
</context>
<context>
    <name>QuitStreamWindowDialog</name>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation>您确定要退出教室吗？</translation>
    </message>
    <message>
        <source>Recording will stop when closing window</source>
        <translation>退出教室将结束直播和录制</translation>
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
    <name>HxLiveConfig</name>
    <message>
        <source>Appraise</source>
        <translation>发起评价</translation>
    </message>
    <message>
        <source>Clicker</source>
        <translation>答题器</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>计时器</translation>
    </message>
    <message>
        <source>Signs</source>
        <translation>签到</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>音效</translation>
    </message>
    <message>
        <source>Lottery</source>
        <translation>抽奖</translation>
    </message>
    <message>
        <source>ScreenShare</source>
        <translation>屏幕共享</translation>
    </message>
    <message>
        <source>Whiting</source>
        <translation>美颜</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>class start is</source>
        <translation>课程开始时间是</translation>
    </message>
    <message>
        <source>please begin on time</source>
        <translation>，请准时授课</translation>
    </message>
    <message>
        <source>to reacording</source>
        <translation>距自动录制还有</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>时</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>分</translation>
    </message>
    <message>
        <source>second</source>
        <translation>秒</translation>
    </message>
</context>
<context>
    <name>HxTeacherKernel</name>
    <message>
        <source>Pelease type the correct password</source>
        <translation>请输入正确的密码</translation>
    </message>
    <message>
        <source>Network is unstable, please try again later.</source>
        <translation>网络不稳定，请稍后重试。</translation>
    </message>
</context>
</TS>
