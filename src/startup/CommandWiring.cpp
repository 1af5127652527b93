/*
 * Binds the main window's named actions to handlers through Frm_Main::setHandler. A few column,
 * field-name and category-editor commands are set here directly, then each command group's install
 * function follows in turn. Every handler captures ctx and main by reference, so both must outlive
 * the window's actions. The sales group also receives a product-category picker built here.
 */
#include "CommandWiring.h"

#include "ActivityCommands.h"
#include "AdminCommands.h"
#include "Context.h"
#include "CustomerEditorCommands.h"
#include "CustomerSearchCommands.h"
#include "CustomerToolCommands.h"
#include "Frm_FieldNames.h"
#include "Frm_FieldShow.h"
#include "Frm_Main.h"
#include "Frm_Tree.h"
#include "ImportCommands.h"
#include "ListCommands.h"
#include "MaintenanceCommands.h"
#include "RecordCommands.h"
#include "ReportWiring.h"
#include "SalesCommands.h"
#include "WorkbenchCommands.h"

namespace qv {

void installCommands(Context& ctx, Frm_Main& main) {
    // Column configuration of the customer grid and the three field-name dialogs.
    main.setHandler(QStringLiteral("ShowField_Cust"),
                    [&ctx, &main] { ShowFieldChooser(ctx, QStringLiteral("Custom"), &main); });
    main.setHandler(QStringLiteral("Menu_CustCaptions"),
                    [&ctx, &main] { ShowFieldNames(ctx, Frm_FieldNames::Kind::Customer, &main); });
    main.setHandler(QStringLiteral("Menu_ProductCaptions"),
                    [&ctx, &main] { ShowFieldNames(ctx, Frm_FieldNames::Kind::Product, &main); });
    main.setHandler(QStringLiteral("Menu_SaleCaptions"),
                    [&ctx, &main] { ShowFieldNames(ctx, Frm_FieldNames::Kind::Sale, &main); });

    // Category trees.
    main.setHandler(QStringLiteral("M_Cust_Category"),
                    [&ctx, &main] { openCategoryEditor(ctx, CategoryKind::Customer, &main); });
    main.setHandler(QStringLiteral("M_Products_Category"),
                    [&ctx, &main] { openCategoryEditor(ctx, CategoryKind::Product, &main); });

    installRecordCommands(ctx, main);
    installWorkbenchCommands(ctx, main);
    installListCommands(ctx, main);
    installCustomerEditorCommands(ctx, main);
    installCustomerSearchCommands(ctx, main);
    installCustomerToolCommands(ctx, main);
    installActivityCommands(ctx, main);
    installAdminCommands(ctx, main);
    // The product editor's category picker calls pickCategory as the ProductEditor caller and
    // turns its code and name into a ProductCategory. When there is no choice it returns
    // std::nullopt.
    installSalesCommands(ctx, main, [&ctx](QWidget* parent) -> std::optional<ProductCategory> {
        const auto choice = pickCategory(ctx, CategoryKind::Product, CategoryCaller::ProductEditor, parent);
        if (!choice) return std::nullopt;
        return ProductCategory{choice->code, choice->name};
    });
    installReportCommands(ctx, main);
    installImportCommands(ctx, main);
    installMaintenanceCommands(ctx, main);
}

}  // namespace qv
