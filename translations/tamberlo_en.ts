<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutWindowForm</name>
    <message>
        <source>ABOUT</source>
        <translation>ABOUT</translation>
    </message>
</context>
<context>
    <name>MainWindowForm</name>
    <message>
        <source>Tamberlo</source>
        <translation>Tamberlo</translation>
    </message>
    <message>
        <source>!</source>
        <translation>!</translation>
    </message>
    <message>
        <source>Tamberlo · 长图切片 · 批量导出</source>
        <translation>Tamberlo · long image slicer</translation>
    </message>
    <message>
        <source>划分切片</source>
        <translation>Slicing</translation>
    </message>
    <message>
        <source>在原目录</source>
        <translation>In place</translation>
    </message>
    <message>
        <source>导入图片</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出切片</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>JPG</source>
        <translation>JPG</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>TIF</source>
        <translation>TIF</translation>
    </message>
    <message>
        <source>PPM</source>
        <translation>PPM</translation>
    </message>
    <message>
        <source>PGM</source>
        <translation>PGM</translation>
    </message>
    <message>
        <source>PBM</source>
        <translation>PBM</translation>
    </message>
    <message>
        <source>PCX</source>
        <translation>PCX</translation>
    </message>
    <message>
        <source>PIC</source>
        <translation>PIC</translation>
    </message>
    <message>
        <source>SGI</source>
        <translation>SGI</translation>
    </message>
    <message>
        <source>100</source>
        <translation>100</translation>
    </message>
    <message>
        <source>95</source>
        <translation>95</translation>
    </message>
    <message>
        <source>90</source>
        <translation>90</translation>
    </message>
    <message>
        <source>85</source>
        <translation>85</translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>75</source>
        <translation>75</translation>
    </message>
    <message>
        <source>70</source>
        <translation>70</translation>
    </message>
    <message>
        <source>65</source>
        <translation>65</translation>
    </message>
    <message>
        <source>60</source>
        <translation>60</translation>
    </message>
    <message>
        <source>50</source>
        <translation>50</translation>
    </message>
    <message>
        <source>40</source>
        <translation>40</translation>
    </message>
    <message>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>位图处理</source>
        <translation>Process</translation>
    </message>
    <message>
        <source>切线/设置/文件名预览</source>
        <translation>Preview cuts/names</translation>
    </message>
    <message>
        <source>垂直划分 横</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;像素/切片</source>
        <translation>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;px per slice</translation>
    </message>
    <message>
        <source>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;个横向切片，均匀分隔</source>
        <translation>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;columns, even split</translation>
    </message>
    <message>
        <source>水平划分 纵</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;个纵向切片，均匀分隔</source>
        <translation>&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;&#x3000;rows, even split</translation>
    </message>
    <message>
        <source>垂直镜像</source>
        <translation>Flip V</translation>
    </message>
    <message>
        <source>水平镜像</source>
        <translation>Flip H</translation>
    </message>
    <message>
        <source>360</source>
        <translation>360</translation>
    </message>
    <message>
        <source>黑白图片(无预览)</source>
        <translation>Grey, no preview</translation>
    </message>
    <message>
        <source>旋转图片     °</source>
        <translation>Rotate         °</translation>
    </message>
    <message>
        <source>类型:         品质:</source>
        <translation>Type:        Qual.:</translation>
    </message>
    <message>
        <source>导入图片或直接拖入（可批量）图像</source>
        <translation>Import images or drop them here (several at once)</translation>
    </message>
</context>
<context>
    <name>ProgressWindowForm</name>
    <message>
        <source>切片储存中……</source>
        <translation>Saving slices…</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Abort</translation>
    </message>
</context>
<context>
    <name>SliceOptionsForm</name>
    <message>
        <source>切片选项</source>
        <translation>Slice options</translation>
    </message>
    <message>
        <source>智能切线（切线移到空白行；范围内没有空白行时移到变化最少的一行）</source>
        <translation>Smart cuts (a cut moves onto a quiet row; with none in reach, onto the row that changes least)</translation>
    </message>
    <message>
        <source>灵敏度（0–100）</source>
        <translation>Sensitivity (0–100)</translation>
    </message>
    <message>
        <source>向上搜索（像素）</source>
        <translation>Search upwards (px)</translation>
    </message>
    <message>
        <source>自动（行高的四分之一）</source>
        <translation>Auto (a quarter of the row height)</translation>
    </message>
    <message>
        <source>两侧忽略（像素）</source>
        <translation>Ignore at each side (px)</translation>
    </message>
    <message>
        <source>多张图片先拼接再切片（从上到下）</source>
        <translation>Stitch several images, then slice (top to bottom)</translation>
    </message>
    <message>
        <source>按自然顺序排列（2.png 在 10.png 之前）</source>
        <translation>Natural order (2.png before 10.png)</translation>
    </message>
    <message>
        <source>统一宽度（像素）</source>
        <translation>Common width (px)</translation>
    </message>
    <message>
        <source>不缩放（宽度须相同）</source>
        <translation>Keep the widths (they must match)</translation>
    </message>
    <message>
        <source>上下重叠（像素）</source>
        <translation>Overlap (px)</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Tamberlo</name>
    <message>
        <source>请选择切片导出文件夹</source>
        <translation>Choose the folder for the slices</translation>
    </message>
    <message>
        <source>%1 个源文件无法读取</source>
        <translation>%1 source file(s) could not be read</translation>
    </message>
    <message>
        <source>%1 个切片未能写入</source>
        <translation>%1 slice(s) not written</translation>
    </message>
    <message>
        <source>%1 个切片没有像素</source>
        <translation>%1 slice(s) with no pixels</translation>
    </message>
    <message>
        <source>导出未全部完成：</source>
        <translation>Export incomplete: </translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>请选择图片文件（可批量）</source>
        <translation>Choose images (several at once)</translation>
    </message>
    <message>
        <source>[宽×高 | %1×%2]</source>
        <translation>[W×H | %1×%2]</translation>
    </message>
    <message>
        <source>载入启动窗口失败</source>
        <translation>Could not load the main window</translation>
    </message>
    <message>
        <source>图像文件 (</source>
        <translation>Images (</translation>
    </message>
    <message>
        <source>运行时出错!

</source>
        <translation>Runtime error!

</translation>
    </message>
    <message>
        <source>错误代码：</source>
        <translation>Error code: </translation>
    </message>
    <message>
        <source>错误信息：</source>
        <translation>Message: </translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>分配内存失败!</source>
        <translation>Out of memory!</translation>
    </message>
    <message>
        <source>已写入 %1 个切片</source>
        <translation>%1 slices written</translation>
    </message>
    <message>
        <source>已写入 %1 个切片到 %2</source>
        <translation>%1 slices written to %2</translation>
    </message>
    <message>
        <source>（首个：%1</source>
        <translation> (first: %1</translation>
    </message>
    <message>
        <source> — </source>
        <translation>: </translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
    <message>
        <source>导出已中止：</source>
        <translation>Export aborted: </translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>导出完成：</source>
        <translation>Export done: </translation>
    </message>
    <message>
        <source>；%1 个源文件的切片已改名以免覆盖：%2</source>
        <translation>; slices of %1 source(s) renamed so as not to overwrite: %2</translation>
    </message>
    <message>
        <source>（无法打开该文件夹）</source>
        <translation> (the folder could not be opened)</translation>
    </message>
    <message>
        <source>关于本程序（再按一次关闭）</source>
        <translation>About this tool (click again to close)</translation>
    </message>
    <message>
        <source>在预览中画出切线、镜像和旋转，并列出文件名；取消后只显示原图</source>
        <translation>Draw the cut lines, mirror and rotation in the preview and list the file names; untick to show the plain picture</translation>
    </message>
    <message>
        <source>沿高度方向切成若干行（始终开启）</source>
        <translation>Cut along the height into rows (always on)</translation>
    </message>
    <message>
        <source>沿宽度方向切成若干列（始终开启）</source>
        <translation>Cut across the width into columns (always on)</translation>
    </message>
    <message>
        <source>切片数量：1 及以上的整数；小于 1 时改为 1。方向键 ↑/↓ 加减 1</source>
        <translation>Number of slices: a whole number of 1 or more (less becomes 1). Up/Down add or take 1</translation>
    </message>
    <message>
        <source>每个切片的像素数：不大于图片的%1；切片数量随之按图片%1计算</source>
        <translation>Pixels per slice: at most the picture&apos;s %1; the number of slices follows from the %1</translation>
    </message>
    <message>
        <source>按数量均匀切分高度</source>
        <translation>Split the height evenly into a number of rows</translation>
    </message>
    <message>
        <source>按固定像素高度切分</source>
        <translation>Cut rows of a fixed height in pixels</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>height</translation>
    </message>
    <message>
        <source>按数量均匀切分宽度</source>
        <translation>Split the width evenly into a number of columns</translation>
    </message>
    <message>
        <source>按固定像素宽度切分</source>
        <translation>Cut columns of a fixed width in pixels</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>width</translation>
    </message>
    <message>
        <source>对每个切片做镜像、旋转或黑白处理（始终开启）</source>
        <translation>Mirror, rotate or grey every slice (always on)</translation>
    </message>
    <message>
        <source>每个切片左右翻转</source>
        <translation>Flip every slice left to right</translation>
    </message>
    <message>
        <source>每个切片上下翻转</source>
        <translation>Flip every slice top to bottom</translation>
    </message>
    <message>
        <source>每个切片按右边的角度顺时针旋转</source>
        <translation>Turn every slice clockwise by the angle on the right</translation>
    </message>
    <message>
        <source>旋转角度（度，顺时针）：-360 到 360；方向键 ↑/↓ 加减 1。90 的整数倍为无损旋转，其他角度会扩大画布并以黑色填充</source>
        <translation>Angle in degrees, clockwise: -360 to 360; Up/Down add or take 1. Multiples of 90 turn losslessly; other angles enlarge the canvas and fill it with black</translation>
    </message>
    <message>
        <source>切片存为灰度图（预览中不显示）</source>
        <translation>Save the slices in grey (not shown in the preview)</translation>
    </message>
    <message>
        <source>切片写到各源文件所在的文件夹；不勾选时导出前选择文件夹</source>
        <translation>Write the slices next to each source; untick to choose a folder before exporting</translation>
    </message>
    <message>
        <source>选择一个或多个图片文件；也可以把文件拖到窗口上</source>
        <translation>Choose one or more images; you can also drop files on the window</translation>
    </message>
    <message>
        <source>按当前设置切片并保存；预览画好后可用</source>
        <translation>Cut and save with these settings; available once the preview is drawn</translation>
    </message>
    <message>
        <source>切片的文件类型，也是切片文件的扩展名</source>
        <translation>The slices&apos; file type, also their file extension</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source> 正在载入 %1……</source>
        <translation> loading %1…</translation>
    </message>
    <message>
        <source>松开鼠标即导入 %1 个文件</source>
        <translation>Release to import %1 file(s)</translation>
    </message>
    <message>
        <source>%1 条切线</source>
        <translation>%1 cut lines</translation>
    </message>
    <message>
        <source>适合窗口</source>
        <translation>Fit to window</translation>
    </message>
    <message>
        <source>实际大小（100%）</source>
        <translation>Actual size (100%)</translation>
    </message>
    <message>
        <source>显示切片……</source>
        <translation>Show slices…</translation>
    </message>
    <message>
        <source>打开输出文件夹</source>
        <translation>Open output folder</translation>
    </message>
    <message>
        <source>无法打开文件夹 %1</source>
        <translation>Cannot open the folder %1</translation>
    </message>
    <message>
        <source>切片一览</source>
        <translation>Slices</translation>
    </message>
    <message>
        <source>第 %1 行，第 %2 列：%3 × %4 像素</source>
        <translation>Row %1, column %2: %3 × %4 pixels</translation>
    </message>
    <message>
        <source>共 %1 个切片，显示前 %2 个</source>
        <translation>%1 slices, the first %2 shown</translation>
    </message>
    <message>
        <source>共 %1 个切片</source>
        <translation>%1 slices</translation>
    </message>
    <message>
        <source>切片选项……</source>
        <translation>Slice options…</translation>
    </message>
    <message>
        <source>更多切片选项（智能切线、拼接后切片、重叠）：Ctrl+K</source>
        <translation>More slice options (smart cuts, stitching, overlap): Ctrl+K</translation>
    </message>
    <message>
        <source>空白行：相邻像素的灰度差都不超过 (100 − 灵敏度)% × 255。0 时每一行都算空白，即普通切线</source>
        <translation>A quiet row: no two neighbouring pixels differ in grey by more than (100 − sensitivity) % of 255. At 0 every row is quiet: plain cuts</translation>
    </message>
    <message>
        <source>每条切线最多向上移动的像素数；切片因此不会比设定的更高</source>
        <translation>How many pixels each cut may move up; so no slice gets taller than set</translation>
    </message>
    <message>
        <source>判断空白行时不看左右两侧各这么多像素</source>
        <translation>Pixels at each side of a row that the quiet-row test ignores</translation>
    </message>
    <message>
        <source>载入多张图片时，把它们从上到下拼成一张长图再切；切片以第一个文件命名</source>
        <translation>With several images loaded, join them top to bottom into one long image and cut that; the slices take the first file&apos;s name</translation>
    </message>
    <message>
        <source>把每张图片等比缩放到这个宽度后再拼接；为 0 时各图宽度必须相同</source>
        <translation>Resize every image to this width (aspect kept) before joining; at 0 all images must be equally wide</translation>
    </message>
    <message>
        <source>除最后一行外，每行切片向下多带这么多像素</source>
        <translation>Every row of slices but the last reaches this many pixels into the next</translation>
    </message>
    <message>
        <source>正在拼接预览……</source>
        <translation>Joining the images for the preview…</translation>
    </message>
    <message>
        <source>无法拼接：%1</source>
        <translation>Cannot join the images: %1</translation>
    </message>
    <message>
        <source>Home / End</source>
        <translation>Home / End</translation>
    </message>
    <message>
        <source>PageUp / PageDown</source>
        <translation>PageUp / PageDown</translation>
    </message>
    <message>
        <source>↑ / ↓</source>
        <translation>↑ / ↓</translation>
    </message>
    <message>
        <source>中止正在进行的导出；没有导出时关闭窗口</source>
        <translation>Abort a running export; without one, close the window</translation>
    </message>
    <message>
        <source>切片选项</source>
        <translation>Slice options</translation>
    </message>
    <message>
        <source>只读文件夹</source>
        <translation>read-only folder</translation>
    </message>
    <message>
        <source>在数量框中：加一 / 减一</source>
        <translation>In a count box: one more / one less</translation>
    </message>
    <message>
        <source>实际大小时：上下翻一屏</source>
        <translation>At actual size: one view up / down</translation>
    </message>
    <message>
        <source>实际大小时：到图片顶部 / 底部</source>
        <translation>At actual size: to the top / bottom of the picture</translation>
    </message>
    <message>
        <source>实际大小时：滚动视图的十分之一（Shift：横向）</source>
        <translation>At actual size: scroll a tenth of the view (Shift: sideways)</translation>
    </message>
    <message>
        <source>导出切片</source>
        <translation>Export slices</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>本帮助</source>
        <translation>This help</translation>
    </message>
    <message>
        <source>滚轮</source>
        <translation>Wheel</translation>
    </message>
    <message>
        <source>载入图片</source>
        <translation>Import pictures</translation>
    </message>
    <message>
        <source>退出（导出中会先询问）</source>
        <translation>Quit (asks first during an export)</translation>
    </message>
    <message>
        <source> — 起的 %1 个切片没有像素</source>
        <translation> — %1 slices from here have no pixels</translation>
    </message>
    <message>
        <source> — 起的 %1 个切片：</source>
        <translation> — %1 slices from here: </translation>
    </message>
    <message>
        <source>%1 ✗ 无法读取：%2</source>
        <translation>%1 ✗ cannot be read: %2</translation>
    </message>
    <message>
        <source>%1 个文件无法读取（首个：%2 — %3）</source>
        <translation>%1 file(s) cannot be read (first: %2 — %3)</translation>
    </message>
    <message>
        <source>正在中止……</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>正在导出切片。中止导出并退出吗？</source>
        <translation>An export is running — abort it and quit?</translation>
    </message>
    <message>
        <source>注意：%1 个切片没有像素（切片数多于像素）</source>
        <translation>Warning: %1 slices have no pixels (more pieces than pixels)</translation>
    </message>
    <message>
        <source>注意：有切片不足 2 像素</source>
        <translation>Warning: some slices are under 2 pixels</translation>
    </message>
    <message>
        <source>详细信息</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>这次导出将写入 %1 个切片。确定要继续吗？</source>
        <translation>This export will write %1 slices. Go on?</translation>
    </message>
    <message>
        <source>无法导出：</source>
        <translation>Cannot export: </translation>
    </message>
    <message>
        <source>%1 像素高的行</source>
        <translation>rows of %1 px</translation>
    </message>
    <message>
        <source>%1 像素宽的列</source>
        <translation>columns of %1 px</translation>
    </message>
    <message>
        <source>每张图片各自切成%1</source>
        <translation>each image cut into %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>每个切片的像素数：任意正整数。载入多张图片时每张图片都按它切分，切片数量随各自的%1计算；最后一片取余下部分</source>
        <translation>Pixels per slice: any positive size. With several images each image is cut by it, its own count following its %1; the last slice takes the rest</translation>
    </message>
    <message>
        <source>每个切片旋转 %1°</source>
        <translation>each slice turned %1°</translation>
    </message>
    <message>
        <source>；可在切片选项（Ctrl+K）中设置统一宽度来缩放它们</source>
        <translation>; set a common width in the slice options (Ctrl+K) to resize them</translation>
    </message>
    <message>
        <source>JPG 和 WebP 的品质：1 到 100，越大越清晰、文件越大；其他类型不用它</source>
        <translation>Quality for JPG and WebP: 1 to 100; higher is sharper and larger. Other types ignore it</translation>
    </message>
    <message>
        <source>最近的文件</source>
        <translation>Recent files</translation>
    </message>
    <message>
        <source>记住设置</source>
        <translation>Remember settings</translation>
    </message>
    <message>
        <source>下次启动时沿用面板上的数值和切片选项</source>
        <translation>Keep the panel&apos;s values and the slice options for the next start</translation>
    </message>
    <message>
        <source>页面顺序</source>
        <translation>Page order</translation>
    </message>
    <message>
        <source>拼接时图片从上到下的顺序：拖动可调整</source>
        <translation>The order the pictures are stitched in, top to bottom: drag to reorder</translation>
    </message>
    <message>
        <source>自然排序</source>
        <translation>Natural order</translation>
    </message>
    <message>
        <source>倒序</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>%1 个打包文件未能写入</source>
        <translation>%1 container(s) not written</translation>
    </message>
    <message>
        <source>切片即使用最低品质也超过合计大小上限</source>
        <translation>the slices exceed the total size limit even at the lowest quality</translation>
    </message>
    <message>
        <source>；已打包 %1</source>
        <translation>; packed into %1</translation>
    </message>
    <message>
        <source>；已打包 %1 个文件</source>
        <translation>; %1 containers written</translation>
    </message>
    <message>
        <source>最大宽度（像素）</source>
        <translation>Largest width (px)</translation>
    </message>
    <message>
        <source>每个切片至多</source>
        <translation>Each slice at most</translation>
    </message>
    <message>
        <source>全部切片合计至多</source>
        <translation>All slices together at most</translation>
    </message>
    <message>
        <source>画布填充颜色</source>
        <translation>Canvas padding colour</translation>
    </message>
    <message>
        <source>PDF 分辨率（dpi）</source>
        <translation>PDF resolution (dpi)</translation>
    </message>
    <message>
        <source>海报纸张</source>
        <translation>Poster paper</translation>
    </message>
    <message>
        <source>海报横向页数</source>
        <translation>Poster pages across</translation>
    </message>
    <message>
        <source>无法识别每个切片的大小上限“%1”：应写成 500K 或 2M 这样的大小</source>
        <translation>the size limit per slice &apos;%1&apos; cannot be read: write a size like 500K or 2M</translation>
    </message>
    <message>
        <source>无法识别全部切片的大小上限“%1”：应写成 500K 或 20M 这样的大小</source>
        <translation>the total size limit &apos;%1&apos; cannot be read: write a size like 500K or 20M</translation>
    </message>
    <message>
        <source>无法识别填充颜色“%1”：应为 white、black 或 #RRGGBB</source>
        <translation>the padding colour &apos;%1&apos; cannot be read: use white, black or #RRGGBB</translation>
    </message>
    <message>
        <source>海报 PDF 打印整张图片：切片数量须为 1 行 1 列，且不用智能切线和重叠</source>
        <translation>a poster PDF prints the whole picture: set 1 row and 1 column, with no smart cuts and no overlap</translation>
    </message>
    <message>
        <source>预设 %1 逐张切开每张图片：不能与拼接同用</source>
        <translation>preset %1 cuts each picture on its own: it cannot be used with stitching</translation>
    </message>
    <message>
        <source>预设 %1 自行缩放每张图片：不能与拼接的统一宽度同用</source>
        <translation>preset %1 sizes each picture itself: it cannot be used with a common stitching width</translation>
    </message>
    <message>
        <source>预设 %1</source>
        <translation>preset %1</translation>
    </message>
    <message>
        <source>海报 PDF</source>
        <translation>Poster PDF</translation>
    </message>
    <message>
        <source>打包 %1</source>
        <translation>pack %1</translation>
    </message>
    <message>
        <source>预设（按平台的限制填写选项）</source>
        <translation>Preset (fills the options for a platform&apos;s limits)</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>预设</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>不缩放</source>
        <translation>No resizing</translation>
    </message>
    <message>
        <source>比这更宽的图片先等比缩小到这个宽度再切（Lanczos-3）；0 为不缩放</source>
        <translation>Pictures wider than this are resized to this width before cutting (aspect kept, Lanczos-3); 0 for no resizing</translation>
    </message>
    <message>
        <source>不限（如 2M）</source>
        <translation>No limit (e.g. 2M)</translation>
    </message>
    <message>
        <source>每个切片至多这么大（如 500K、2M）：超出的切片降低品质重写。仅用于 JPG 和 WebP</source>
        <translation>Each slice at most this size (e.g. 500K, 2M): larger slices are written again at a lower quality. JPG and WebP only</translation>
    </message>
    <message>
        <source>不限（如 20M）</source>
        <translation>No limit (e.g. 20M)</translation>
    </message>
    <message>
        <source>全部切片合计至多这么大：所有切片一同降低品质重做，直到合计不超过。仅用于 JPG 和 WebP</source>
        <translation>All slices together at most this size: every slice is made again at a lower quality until they fit. JPG and WebP only</translation>
    </message>
    <message>
        <source>按面板或方格切的预设：画布空出部分的颜色，white、black 或 #RRGGBB</source>
        <translation>Presets that cut panels or a grid: the colour that fills the canvas, white, black or #RRGGBB</translation>
    </message>
    <message>
        <source>居中裁切（不填充）</source>
        <translation>Centre-crop (no padding)</translation>
    </message>
    <message>
        <source>按面板或方格切的预设：把图片居中裁成整数个面板或正方形，不填充</source>
        <translation>Presets that cut panels or a grid: centre-crop the picture to whole panels or a square instead of padding it</translation>
    </message>
    <message>
        <source>打包</source>
        <translation>Pack</translation>
    </message>
    <message>
        <source>把每张图片的切片（拼接时为全部切片）另存为一个文件，每个切片一页；海报 PDF 把整张图片按横向页数铺到多张纸上打印</source>
        <translation>Also save each image&apos;s slices (all of them when stitching) as one file, a page per slice; a poster PDF prints the whole picture over several sheets, the given number across</translation>
    </message>
    <message>
        <source>只留打包文件（不留单独的切片）</source>
        <translation>Keep only the container (no loose slices)</translation>
    </message>
    <message>
        <source>PDF：每页为切片的像素按这个分辨率（每英寸点数）的大小</source>
        <translation>PDF: each page is its slice&apos;s pixels at this resolution (dots per inch)</translation>
    </message>
    <message>
        <source>海报横向铺几张纸；纵向张数随图片的比例而定</source>
        <translation>How many sheets the poster spans across; the sheets down follow from the picture&apos;s proportions</translation>
    </message>
    <message>
        <source>纸张横放</source>
        <translation>Landscape paper</translation>
    </message>
    <message>
        <source>打包为</source>
        <translation>Pack as</translation>
    </message>
    <message>
        <source>不用预设：下面的值由你填写</source>
        <translation>No preset: the values below are yours to set</translation>
    </message>
    <message>
        <source>海报 PDF：%1 纸，横向 %2 页</source>
        <translation>Poster PDF: %1 paper, %2 pages across</translation>
    </message>
    <message>
        <source>，纸张横放</source>
        <translation>, landscape</translation>
    </message>
    <message>
        <source>每张图片的切片另存为一个 %1 文件（拼接时共一个），每个切片一页</source>
        <translation>Each image&apos;s slices also saved as one %1 file (one in all when stitching), a page per slice</translation>
    </message>
    <message>
        <source>不留单独的切片</source>
        <translation>No loose slices are left</translation>
    </message>
    <message>
        <source>大小上限只用于 JPG 和 WebP 切片：这次不用</source>
        <translation>Size limits apply to JPG and WebP slices only: not used this time</translation>
    </message>
    <message>
        <source>选择预设即把它的值填入下面的选项和主窗口的设置（JPG、行与列）；之后仍可修改，修改的值优先</source>
        <translation>Choosing a preset fills its values into the options below and the main window&apos;s settings (JPG, rows and columns); they stay editable, and your changes win</translation>
    </message>
    <message>
        <source>撤销切线改动</source>
        <translation>Undo cut change</translation>
    </message>
    <message>
        <source>重做切线改动</source>
        <translation>Redo cut change</translation>
    </message>
    <message>
        <source>%1 — 手动切线 %2 条（Ctrl+Z 撤销）</source>
        <translation>%1 — %2 hand-placed cuts (Ctrl+Z undoes)</translation>
    </message>
    <message>
        <source>%1 — 又按网格切分</source>
        <translation>%1 — the grid cuts the rows again</translation>
    </message>
    <message>
        <source>载入其他图片会放弃手动放置的切线。继续吗？</source>
        <translation>Loading other images discards the hand-placed cuts. Go on?</translation>
    </message>
    <message>
        <source>改变行的划分会放弃手动放置的切线。继续吗？</source>
        <translation>Changing the row division discards the hand-placed cuts. Go on?</translation>
    </message>
    <message>
        <source>已放弃手动放置的切线</source>
        <translation>Hand-placed cuts discarded</translation>
    </message>
    <message>
        <source>删去了第 %1 行的切线</source>
        <translation>Cut at row %1 removed</translation>
    </message>
    <message>
        <source>第 %1 行的切线移到了第 %2 行</source>
        <translation>Cut at row %1 moved to row %2</translation>
    </message>
    <message>
        <source>在第 %1 行加了切线</source>
        <translation>Cut added at row %1</translation>
    </message>
    <message>
        <source>已撤销：%1</source>
        <translation>Undone: %1</translation>
    </message>
    <message>
        <source>已重做：%1</source>
        <translation>Redone: %1</translation>
    </message>
    <message>
        <source>拖动切线</source>
        <translation>Drag a cut line</translation>
    </message>
    <message>
        <source>移动这条切线；拖出图片即删除</source>
        <translation>Moves it; dragged off the picture, removes it</translation>
    </message>
    <message>
        <source>双击图片</source>
        <translation>Double-click the picture</translation>
    </message>
    <message>
        <source>在该处添加一条切线</source>
        <translation>Adds a cut line there</translation>
    </message>
    <message>
        <source>删除指针下（或刚选中）的切线</source>
        <translation>Removes the cut line under the pointer (or the one just grabbed)</translation>
    </message>
</context>
</TS>
